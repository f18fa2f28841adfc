// Help texts for dialog gadgets read from the manual's dialog pages.
#include "app/views/help_texts.h"

#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

#include "toolkit/base/heap.h"
#include "toolkit/dialogs/templates.h"
#include "toolkit/files/files.h"
#include "toolkit/files/path_expand.h"
#include "toolkit/windows/help.h"

namespace {

// Parsed pages, keyed by template name in lower case. A page that could not be read is stored as
// an empty map, so it is not looked for again. Texts handed out by help_text_for point into these
// maps and stay valid until help_texts_init clears them.
std::map<std::string, std::map<int32_t, std::string>> pages;  // by template name, once read

// Decodes the entity starting at AT into OUT and moves AT past it. Only the six listed names are
// known, so an unknown one such as "&copy;" yields just its '&', and the rest is then copied as
// plain text.
void append_entity(const std::string& html, size_t* at, std::string* out)
{
    static const struct {
        const char* name;
        char c;
    } entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}, {"&nbsp;", ' '}};
    for (const auto& entity : entities) {
        size_t length = std::strlen(entity.name);
        if (html.compare(*at, length, entity.name) == 0) {
            *out += entity.c;
            *at += length;
            return;
        }
    }
    *out += '&';
    ++*at;
}

// The text of the element whose start tag ends just before FROM, up to its own end tag (elements
// of the same name nested inside are counted).
std::string element_text(const std::string& html, const std::string& tag, size_t from)
{
    std::string text;
    int depth = 1;
    size_t at = from;
    bool space = false;
    // Tags are dropped, but those named TAG are counted so that the loop stops at the matching end
    // tag. White space and br, p or li tags only mark that one space is due before the next
    // character, and none is added at the start. For example, "Click <b>here</b>\n &amp; go</p>"
    // gives "Click here & go".
    while (at < html.size()) {
        char c = html[at];
        if (c == '<') {
            size_t end = html.find('>', at);
            if (end == std::string::npos) break;
            std::string inner = html.substr(at + 1, end - at - 1);
            bool closing = !inner.empty() && inner[0] == '/';
            std::string name;
            for (size_t i = closing ? 1 : 0; i < inner.size() && std::isalnum(static_cast<unsigned char>(inner[i])); ++i)
                name += static_cast<char>(std::tolower(static_cast<unsigned char>(inner[i])));
            if (name == tag) depth += closing ? -1 : 1;
            if (depth == 0) break;
            if (name == "br" || name == "p" || name == "li") space = true;
            at = end + 1;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            space = true;
            ++at;
            continue;
        }
        if (space && !text.empty()) text += ' ';
        space = false;
        if (c == '&') append_entity(html, &at, &text);
        else text += html[at++];
    }
    return text;
}

// The toolkit passes the template number as REF; a template without a name gets no help.
const char* table_lookup(intptr_t ref, int32_t gadget)
{
    const char* name = tk_template_name(static_cast<int32_t>(ref));
    return name ? help_text_for(name, gadget) : nullptr;
}

}  // namespace

std::map<int32_t, std::string> help_texts_parse(const std::string& html)
{
    std::map<int32_t, std::string> texts;
    static const char marker[] = "data-help=\"";
    // Each marker found is handled on its own, and the next search starts one byte further on. A
    // later entry for the same gadget replaces an earlier one.
    for (size_t at = html.find(marker); at != std::string::npos; at = html.find(marker, at + 1)) {
        // OPEN is the last '<' before the marker, taken as the start tag that carries it. A
        // missing '<', closing quote or '>' ends the parsing of the rest of the page, not just
        // this entry.
        size_t open = html.rfind('<', at);
        size_t value = at + sizeof marker - 1;
        size_t quote = html.find('"', value);
        size_t end = quote == std::string::npos ? quote : html.find('>', quote);
        if (open == std::string::npos || end == std::string::npos) break;
        std::string tag;
        for (size_t i = open + 1; i < html.size() && std::isalnum(static_cast<unsigned char>(html[i])); ++i)
            tag += static_cast<char>(std::tolower(static_cast<unsigned char>(html[i])));
        // The gadgets the text is for, separated by spaces; the whole key is passed over when any
        // of them is not a gadget number.
        std::vector<int32_t> gadgets;
        std::istringstream words(html.substr(value, quote - value));
        bool readable = true;
        for (std::string word; words >> word;) {
            // Numbers are limited to six digits, so stol cannot leave the int32_t range. An empty
            // value yields no gadgets and so stores nothing.
            if (word == "window") gadgets.push_back(-1);
            else if (word.size() <= 6 && word.find_first_not_of("0123456789") == std::string::npos)
                gadgets.push_back(static_cast<int32_t>(std::stol(word)));
            else readable = false;
        }
        std::string text = element_text(html, tag, end + 1);
        if (!readable || tag.empty() || text.empty()) continue;
        for (int32_t gadget : gadgets) texts[gadget] = text;
    }
    return texts;
}

const char* help_text_for(const char* name, int32_t gadget)
{
    // The lower-case name is both the cache key and the page's file name, so "ImInfo" reads
    // dialog-iminfo.html.
    std::string key;
    for (const char* c = name; *c; ++c) key += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    auto page = pages.find(key);
    if (page == pages.end()) {
        std::map<int32_t, std::string> texts;
        char folder[4096];
        if (!tk_path_expand(HELP_MANUAL, folder, sizeof folder)) {
            std::string path = std::string(folder) + "/dialog-" + key + ".html";
            char* block = nullptr;
            int64_t length = 0;
            // A page that cannot be read gives no texts, as no page does.
            if (!tk_file_load(path.c_str(), &block, &length) && block)
                texts = help_texts_parse(std::string(block, static_cast<size_t>(length)));
            tk_heap_free(&block);
        }
        // The page is cached even when the manual's folder could not be expanded, so a missing
        // manual is tried only once until help_texts_init.
        page = pages.emplace(key, std::move(texts)).first;
    }
    auto text = page->second.find(gadget);
    return text == page->second.end() ? nullptr : text->second.c_str();
}

void help_texts_init()
{
    pages.clear();
    // Registers table_lookup, which turns the toolkit's template number into a name for
    // help_text_for.
    tk_help_set_table(table_lookup);
}

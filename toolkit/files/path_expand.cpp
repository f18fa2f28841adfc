// Path expansion with registry and environment references.
#include "toolkit/files/path_expand.h"

#include <cstring>
#include <string>

#include "platform/os_env.h"
#include "platform/os_file.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/files/paths.h"
#include "toolkit/files/reg_paths.h"

namespace {

// Replaces each "%NAME%" of TEXT by the variable's value; false when a variable is unset or a
// "%" has no partner.
bool expand_environment(const std::string& text, std::string* out)
{
    // Scans from AT for the next "%", copying the plain text before it; the text after the last
    // pair is copied whole when no "%" is left.
    size_t at = 0;
    while (at < text.size()) {
        size_t open = text.find('%', at);
        if (open == std::string::npos) {
            out->append(text, at, std::string::npos);
            break;
        }
        out->append(text, at, open - at);
        size_t close = text.find('%', open + 1);
        // An unpaired "%" or an empty name ("%%") fails the whole text instead of being copied.
        if (close == std::string::npos || close == open + 1) return false;
        // The name is the text between the pair: in "%HOME%/x" it is "HOME", and with HOME set to
        // "/home/u" the output is "/home/u/x".
        const char* value = os_getenv(text.substr(open + 1, close - open - 1).c_str());
        if (!value) return false;
        out->append(value);
        at = close + 1;
    }
    return true;
}

// The expansion of one reference text; false when it fails or is empty.
bool expand_reference(const std::string& text, std::string* out)
{
    out->clear();
    if (text.empty()) return false;
    // An empty expansion counts as a failure, so tk_path_expand goes on to try the next ">" as the
    // reference's end.
    if (text[0] == '%') return expand_environment(text, out) && !out->empty();
    char value[4096];
    size_t size = sizeof value;
    // The registry value must fit the 4096-byte buffer; a longer one fails like a missing one.
    if (!tk_reg_read_path(text.c_str(), value, &size)) return false;
    out->assign(value);
    return !out->empty();
}

}  // namespace

tk_err tk_path_expand(const char* path, char* out, size_t size)
{
    std::string result;
    size_t length = std::strlen(path);
    for (size_t i = 0; i < length;) {
        char c = path[i];
        // Quotes are dropped only here; the text of a reference is taken straight from PATH, so
        // quotes inside "<...>" stay in it.
        if (c == '"') {
            ++i;
            continue;
        }
        if (c != '<') {
            result.push_back(c);
            ++i;
            continue;
        }
        if (path[i + 1] == '<') {
            result.push_back('<');
            i += 2;
            continue;
        }
        bool expanded = false;
        std::string replacement;
        // Each later ">" is tried in turn: for "<%A%>x>" with A unset, "%A%" fails, then "%A%>x"
        // is tried.
        for (const char* end = std::strchr(path + i + 1, '>'); end; end = std::strchr(end + 1, '>')) {
            std::string text(path + i + 1, end);
            if (expand_reference(text, &replacement)) {
                result += replacement;
                // Resumes after the ">" that gave the expansion, so the expanded text is never
                // scanned again.
                i = static_cast<size_t>(end - path) + 1;
                expanded = true;
                break;
            }
        }
        if (!expanded) {
            result.push_back('<');
            ++i;
        }
    }

    // Only a result whose extension is "lnk" is resolved, and only when os_link_target succeeds
    // with a non-empty target.
    if (tk_has_extension(result.c_str(), "lnk")) {
        char target[4096];
        if (os_link_target(result.c_str(), target, sizeof target) && target[0]) result = target;
    }
    // OUT holds the cut text even when the error is returned.
    if (xzstrncpyu(out, result.c_str(), size)) return tk_make_error_f(TK_ERR_STRING_TOO_LONG, "tk_path_expand");
    return nullptr;
}

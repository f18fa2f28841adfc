// Documents: the document list, creating, naming and destroying documents, titles and the
// modified flag.
#include "app/core/document.h"

#include <cstring>

#include "app/core/appmsg.h"
#include "app/core/choices.h"
#include "toolkit/base/heap.h"
#include "toolkit/base/strfmt.h"
#include "toolkit/events/broadcast.h"
#include "toolkit/events/handlers.h"

View* current_view = nullptr;
Document* current_document = nullptr;

namespace {

// The head of a doubly linked list, newest first; the head's previous link is never set by the
// code here.
Document* doc_list = nullptr;
int32_t new_doc_counter = 0;
// Not owned: the bytes are copied at each creation, so they must stay valid until then.
const void* page_settings_source = nullptr;
const DocViewHooks* view_hooks = nullptr;

// Numbers of new documents run 0 ... NEW_NAME_NUMBERS - 1 and wrap.
constexpr int32_t NEW_NAME_NUMBERS = 100;

// The text after the last separator of either kind, or after a drive colon.
const char* leaf_of(const char* path)
{
    // "C:\\a/b.png" gives "b.png"; a path ending in a separator gives an empty leaf.
    const char* leaf = path;
    for (const char* p = path; *p; p++) {
        if (*p == '/' || *p == '\\' || *p == ':') leaf = p + 1;
    }
    return leaf;
}

// Compares leaves, so an open document whose file name has the same leaf as a generated name makes
// that number skipped.
bool leaf_in_use(const char* name)
{
    for (Document* doc = doc_list; doc; doc = doc->next) {
        if (std::strcmp(leaf_of(doc->name), leaf_of(name)) == 0) return true;
    }
    return false;
}

// The next generated name. Once every number is taken the last one tried is used anyway: names
// only label windows, and the counter must not spin for ever.
void next_new_name(char* out_name, size_t capacity)
{
    char name[DOC_NAME_SIZE];
    // At most 100 tries. The counter moves past the chosen number too, so after 99 the next call
    // tries 0.
    for (int32_t tries = 0; tries < NEW_NAME_NUMBERS; tries++) {
        tk_msg_format(sizeof name, name, "{NEWNAME}%d", new_doc_counter);
        new_doc_counter = (new_doc_counter + 1) % NEW_NAME_NUMBERS;
        if (!leaf_in_use(name)) break;
    }
    tk_strncpy_quiet(out_name, name, capacity);
}

tk_err frame_changed_handler(int32_t, void*, void* argument, intptr_t)
{
    // The broadcast argument is the view that changed. Without a document_of hook the current
    // document is used, and doc_view_frame gives frame 0.
    View* view = static_cast<View*>(argument);
    Document* doc = current_document;
    if (view_hooks && view_hooks->document_of && view) doc = view_hooks->document_of(view);
    if (doc) doc_frame_changed(doc, doc_view_frame(view));
    return nullptr;
}

}  // namespace

Document* doc_first() { return doc_list; }

int32_t doc_count()
{
    int32_t count = 0;
    for (Document* doc = doc_list; doc; doc = doc->next) count++;
    return count;
}

int32_t doc_count_modified()
{
    int32_t count = 0;
    for (Document* doc = doc_list; doc; doc = doc->next) count += doc->modified ? 1 : 0;
    return count;
}

tk_err doc_create(Document** out_doc, int32_t default_width, int32_t default_height)
{
    *out_doc = nullptr;
    Document* doc = nullptr;
    TK_TRY(tk_heap_alloc(&doc, sizeof(Document)));
    if (page_settings_source) std::memcpy(doc->page_settings, page_settings_source, DOC_PAGE_SETTINGS_SIZE);
    doc->default_width = default_width;
    doc->default_height = default_height;
    // Pushes the record onto the head of the list: the old head gets a previous link to it.
    doc->next = doc_list;
    if (doc_list) doc_list->previous = doc;
    doc_list = doc;
    *out_doc = doc;
    return nullptr;
}

tk_err doc_new(Document** out_doc)
{
    TK_TRY(doc_create(out_doc, choices.default_width, choices.default_height));
    Document* doc = *out_doc;
    // -1 marks a document that no file format loaded.
    doc->file_type = -1;
    next_new_name(doc->name, sizeof doc->name);
    std::memcpy(doc->path, doc->name, sizeof doc->path);
    return nullptr;
}

tk_err doc_destroy(Document** doc_anchor)
{
    Document* doc = *doc_anchor;
    if (!doc) return nullptr;
    *doc_anchor = nullptr;
    // Broadcast while the frames still exist. Its error is kept but does not stop the teardown.
    tk_err err = tk_broadcast(APPMSG_DOCUMENT_GONE, doc, 0);
    doc_free_frames(doc);
    if (doc->previous) doc->previous->next = doc->next;
    else doc_list = doc->next;
    if (doc->next) doc->next->previous = doc->previous;
    // Clears the current document so that it cannot point at the freed record.
    if (current_document == doc) current_document = nullptr;
    tk_heap_free(&doc);
    return err;
}

void doc_title(const Document* doc, char* out_title, size_t capacity)
{
    char title[DOC_TITLE_MAX + 1];
    const char* mark = doc->modified ? " *" : "";
    // A name "/x/photo.png" that is modified and has two views gives "photo.png * 2"; the buffer
    // limits the title to DOC_TITLE_MAX characters.
    if (doc->view_count >= 2) tk_msg_format(sizeof title, title, "%s%s %d", leaf_of(doc->name), mark, doc->view_count);
    else tk_msg_format(sizeof title, title, "%s%s", leaf_of(doc->name), mark);
    tk_strncpy_quiet(out_title, title, capacity);
}

void doc_retitle(Document* doc)
{
    if (!view_hooks || !view_hooks->set_titles) return;
    char title[DOC_TITLE_MAX + 1];
    doc_title(doc, title, sizeof title);
    view_hooks->set_titles(doc, title);
}

void doc_mark_saved(Document* doc)
{
    doc->modified = 0;
    doc_retitle(doc);
}

void doc_frame_changed(Document* doc, int32_t frame_index)
{
    // Views are retitled only on the first change, not on every edit.
    if (!doc->modified) {
        doc->modified = 1;
        doc_retitle(doc);
    }
    // Only an index inside the frames gets an info refresh.
    if (frame_index >= 0 && frame_index < doc->frame_count && view_hooks && view_hooks->refresh_info)
        view_hooks->refresh_info(&doc->frames[frame_index]);
}

// Until this runs, frame-change broadcasts do not mark documents modified.
tk_err doc_init() { return tk_register_tkmsg(APPMSG_FRAME_CHANGED, nullptr, frame_changed_handler); }

void doc_set_page_settings_source(const void* page_settings) { page_settings_source = page_settings; }

void doc_set_view_hooks(const DocViewHooks* hooks) { view_hooks = hooks; }

const DocViewHooks* doc_view_hooks() { return view_hooks; }

int32_t doc_view_frame(View* view)
{
    return view && view_hooks && view_hooks->frame_of ? view_hooks->frame_of(view) : 0;
}

void doc_reset_naming() { new_doc_counter = 0; }

// Documents and frames: the list of open documents, their frames and per-frame extras, naming of
// new documents, window titles, the modified flag, and loading and unloading frames on demand.
//
// A document is one open file (or one new picture). It owns its frames; a frame owns its current
// state and its undo history. The image views (View) belong to the views module: this module
// knows them only through the hooks below.
#pragma once
#include <cstddef>
#include <cstdint>

#include "app/image/image.h"
#include "platform/os_message.h"
#include "toolkit/base/error.h"

struct View;  // an image view window (the views module)

// Bytes of the page-settings record that printing keeps for each document.
constexpr int32_t DOC_PAGE_SETTINGS_SIZE = 60;
// Frame records and extras grow in steps of this many frames.
constexpr int32_t DOC_FRAME_STEP = 8;
// Capacity of a document's name and path (a path as long as the system takes, with its NUL), and
// of a frame's name.
constexpr int32_t DOC_NAME_SIZE = 4096;
constexpr int32_t FRAME_NAME_SIZE = 32;
// A window title holds at most this many characters.
constexpr int32_t DOC_TITLE_MAX = 63;

// One image of a document, filled by the file format that adds it. The geometry fields describe
// the image as stored in the file, so that a frame can be listed before it is loaded; operations
// use the loaded image's own header.
struct Frame {
    int64_t file_offset;         // where the frame's data starts in the document's file
    char name[FRAME_NAME_SIZE];  // the sprite's name, or the format's short name and index ("GIF3")
    FrameState* state;           // the current state with its undo history; null while not loaded
    char* info_text;             // heap block: lines describing the image, each ended by a NUL
    int32_t info_line_count;
    os_hwnd info_window;         // the "About this image" window, or null
    int32_t bits_per_pixel;
    int32_t mask_bits_per_pixel;  // 0 for none
    int32_t width;
    int32_t height;
    int32_t x_res;  // dpi
    int32_t y_res;
};

// An open file or new picture: a zeroed heap record in the document list.
struct Document {
    char name[DOC_NAME_SIZE];  // the path it was loaded from, or the generated name; titles show its leaf
    char path[DOC_NAME_SIZE];  // the path frames are loaded from on demand
    int32_t modified;          // 1 when an edit changed a frame since loading or saving
    Document* next;            // the document list, newest first
    Document* previous;
    View* views;  // the first of its views (the views module keeps the list)
    int32_t view_count;
    int32_t frame_count;
    Frame* frames;          // heap block with room for a multiple of DOC_FRAME_STEP frames
    uint8_t* frame_extras;  // heap block of extra_size bytes per frame, or null
    int32_t extra_size;     // bytes of format data per frame (fixed by the first frame that has any)
    uint8_t page_settings[DOC_PAGE_SETTINGS_SIZE];  // printing's page record, copied at creation
    int32_t default_width;   // page size of a new document, millipoints
    int32_t default_height;
    int32_t file_type;  // the file type of the format that loaded it; -1 for a new document
};

// The view and document that commands act on (set by the menu dispatcher, by clicks and keys in a
// view, and by the operations that create views). Null when there is none.
extern View* current_view;
extern Document* current_document;

// --- the list ---------------------------------------------------------------------------------------

// The newest document, or null; follow `next` for the others.
Document* doc_first();
// Number of open documents, and of those whose modified flag is set.
int32_t doc_count();
int32_t doc_count_modified();

// Allocates a zeroed document with no frames, copies the current page settings and the given
// default page size, and puts it at the head of the list. Error 2 ("Not enough memory.") leaves
// the list unchanged and *OUT_DOC null.
tk_err doc_create(Document** out_doc, int32_t default_width, int32_t default_height);
// doc_create with the DefaultWidth and DefaultHeight choices, file type -1, and a new name (used as
// name and path): "{NEWNAME}%d" with the next number of a counter that runs 0 ... 99 and wraps,
// skipping numbers whose name is the leaf of an open document's name.
tk_err doc_new(Document** out_doc);
// Broadcasts APPMSG_DOCUMENT_GONE with the document, frees its frames with their histories,
// unlinks it and frees it; *DOC is cleared. The document goes whatever the broadcast says; the
// broadcast's error, if any, is returned. Null is accepted.
tk_err doc_destroy(Document** doc);

// --- frames -----------------------------------------------------------------------------------------

// Appends a cleared frame record (the caller fills name, offset and geometry) and, when
// EXTRA_SIZE is not 0, cleared room for that many bytes of format data; the index of the new frame
// goes to *OUT_INDEX. A document's frames all have the same extra size: a different non-zero size
// is error 5. Error 2 when memory runs out (nothing is added). The frames array may move.
tk_err doc_add_frame(Document* doc, int32_t* out_index, int32_t extra_size);
// The format data of frame INDEX, or null when the document has none or INDEX is out of range.
void* doc_frame_extra(Document* doc, int32_t index);
// Frees every frame's history, state and info, then the frame and extras arrays; the frame count
// becomes 0.
void doc_free_frames(Document* doc);
// Gives DOC the frames of FROM (their states, histories, info and extras), which is left with
// none; DOC's own frames are freed first, as doc_free_frames does.
void doc_take_frames(Document* doc, Document* from);

// Replaces the frame's info text with TEXT, whose lines are separated by line feeds (a final line
// feed is optional). Null or empty TEXT leaves no info. Error 2 leaves the frame without info.
tk_err frame_set_info(Frame* frame, const char* text);
// The info line LINE (0-based), or null when there is none.
const char* frame_info_line(const Frame* frame, int32_t line);

// When frame INDEX has no state, asks the frame loader to load it (the loader finds the format by
// the document's file type); otherwise nothing. Without a frame loader, or for an index out of
// range, the frame stays unloaded and there is no error. A loader's error is returned and the
// frame is left unloaded.
tk_err frame_load(Document* doc, View* view, int32_t index);
// When at most one view of the document shows frame INDEX and the frame has a state: frees its redo
// and undo chains, its state and its info (closing its info window). The modified flag stays.
void frame_unload(Document* doc, View* view, int32_t index);

// The frame loader: loads frame INDEX of DOC from DOC->path, setting frames[INDEX].state. The file
// format dispatch installs it at start-up.
using doc_frame_loader = tk_err (*)(Document* doc, int32_t index);
void doc_set_frame_loader(doc_frame_loader loader);

// --- titles and the modified flag --------------------------------------------------------------------

// The title all views of DOC carry: the leaf of its name, " *" when modified, and " %d" with the
// number of views when there are two or more; tokens expanded, at most DOC_TITLE_MAX characters.
void doc_title(const Document* doc, char* out_title, size_t capacity);
// Sets the title of every view of DOC (through the views hook).
void doc_retitle(Document* doc);
// Clears the modified flag and retitles the views (after a successful save).
void doc_mark_saved(Document* doc);
// An edit changed frame FRAME_INDEX of DOC: marks the document modified (retitling its views when
// it was not) and refreshes that frame's info window.
void doc_frame_changed(Document* doc, int32_t frame_index);

// --- start-up ------------------------------------------------------------------------------------

// Registers the APPMSG_FRAME_CHANGED handler that marks documents modified.
tk_err doc_init();

// Printing's current page settings (DOC_PAGE_SETTINGS_SIZE bytes), copied into each new document.
// Null (the start) gives zeroed settings.
void doc_set_page_settings_source(const void* page_settings);

// --- what the views module supplies ---------------------------------------------------------------

// How documents reach their views. Every hook may be null; until the views module installs its
// table, documents behave as if they had no views: no titles are set, no display is dropped or
// rebuilt, and a view's document is the current document.
struct DocViewHooks {
    // The document VIEW belongs to.
    Document* (*document_of)(View* view);
    // The index of the frame VIEW shows.
    int32_t (*frame_of)(View* view);
    // How many views of DOC show frame INDEX.
    int32_t (*count_showing)(Document* doc, int32_t index);
    // Sets TITLE on every view of DOC.
    void (*set_titles)(Document* doc, const char* title);
    // Drops the display images of the views of DOC that show frame INDEX.
    void (*drop_displays)(Document* doc, int32_t index);
    // Rebuilds and redraws the display images of the views of DOC that show frame INDEX.
    tk_err (*rebuild_displays)(Document* doc, int32_t index);
    // Closes the info window of FRAME (and clears frame->info_window).
    void (*close_info)(Frame* frame);
    // Refreshes the info window of FRAME after a change.
    void (*refresh_info)(Frame* frame);
};
// Installs the hooks (the table must outlive its use); null removes them.
void doc_set_view_hooks(const DocViewHooks* hooks);
const DocViewHooks* doc_view_hooks();
// The frame VIEW shows (through the hooks); 0 without views.
int32_t doc_view_frame(View* view);

// Forgets the new-document counter (tests): the next new document is Image0 again.
void doc_reset_naming();

// The pages, each a modeless child of the main window waited for in a message loop of its own.
#include "uninstall/pages.h"

#include <vector>

#include "platform/os_cursor.h"
#include "platform/os_dc.h"
#include "platform/os_dialog.h"
#include "platform/os_msgbox.h"
#include "platform/os_window.h"
#include "uninstall/messages.h"
#include "uninstall/templates.h"

namespace {

// ID_ADDED and ID_LIST are looked up with a check before use, so a page whose template lacks one
// of them skips the step that needs it.
enum : int {
    ID_BACK = 1017,
    ID_ADDED = 1021,
    ID_LIST = 1022,
};

using PageHandler = void (*)(int id);

// Shared by show_page, the handlers and window_proc, since a handler gets only the clicked
// control's id; un_pages_run resets it before each run. waiting keeps the current page's loop
// going until finish_page clears it, and remove_added outlives each page so the checkbox shows the
// earlier choice on the next one.
struct State {
    os_hwnd main = nullptr;
    os_hwnd page = nullptr;
    PageHandler handler = nullptr;
    bool waiting = false;
    bool back = false;
    bool last_page = false;
    bool remove_added = false;
    bool can_choose = false;  // whether the user may ask for the files they added to go too
};
State state;

os_lresult window_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam);

// The checkbox is read before the page is destroyed, since its control goes with it; clearing
// handler keeps a later click from reaching the old page's handler, and clearing waiting ends the
// loop in show_page.
void finish_page()
{
    if (os_get_dlg_item(state.page, ID_ADDED))
        state.remove_added = os_send_message(os_get_dlg_item(state.page, ID_ADDED), BM_GETCHECK, 0, 0) == BST_CHECKED;
    os_destroy_window(state.page);
    state.page = nullptr;
    state.handler = nullptr;
    state.waiting = false;
}

// The stop question; on Yes the program ends as soon as the page's loop sees the quit request.
void ask_stop()
{
    if (os_message_box(un_msg("TITLE").c_str(), un_msg("STOP").c_str(), OS_MB_YESNO | OS_MB_ICONQUESTION) == OS_IDYES)
        os_post_quit_message(0);
}

// OK leaves the page; Cancel only asks, and the page stays when the answer is No.
void first_page(int id)
{
    if (id == IDOK) finish_page();
    if (id == IDCANCEL) ask_stop();
}

void second_page(int id)
{
    // Back and OK both end the page; back tells un_pages_run whether to show the first page again.
    if (id == IDOK || id == ID_BACK) {
        state.back = id == ID_BACK;
        finish_page();
    }
    if (id == IDCANCEL) ask_stop();
}

void last_page(int id)
{
    // The last page has nothing left to stop, so Cancel closes it just as OK does.
    if (id == IDOK || id == IDCANCEL) finish_page();
}

// The window of ours that a message is for: its target or the nearest parent with our procedure.
os_hwnd dialog_of(os_hwnd window)
{
    for (os_hwnd each = window; each; each = os_get_parent(each))
        if (os_get_window_proc(each) == window_proc) return each;
    return nullptr;
}

os_lresult window_proc(os_hwnd window, uint32_t message, os_wparam wparam, os_lparam lparam)
{
    if (window == state.main) {
        // On the last page, closing the main window counts as OK and ends the run; before that it
        // only asks to stop. Returning 0 keeps the message from the default procedure, and
        // un_pages_run destroys the window at the end.
        if (message == WM_CLOSE) {
            if (state.last_page && state.handler)
                state.handler(IDOK);
            else
                ask_stop();
            return 0;
        }
        if (message == WM_DESTROY) return 0;
    } else if (window == state.page && state.handler && message == WM_COMMAND && os_high_word(wparam) == BN_CLICKED) {
        state.handler(os_low_word(wparam));
        return 0;
    }
    return os_def_window_proc(window, message, wparam, lparam);
}

void set_text(int id, const std::string& text) { os_set_window_text(os_get_dlg_item(state.page, id), text.c_str()); }

enum PageEnd { PAGE_DONE, PAGE_STOPPED, PAGE_BROKEN };

// Shows the page NAME with the three texts from control id FIRST on and the list ROWS, and waits
// for the user to leave it.
PageEnd show_page(const char* name, int first, const std::string (&texts)[3], PageHandler handler,
                  const std::vector<std::string>& rows = {})
{
    un_template layout;
    if (!un_template_load(name, &layout).empty()) return PAGE_BROKEN;
    state.page = un_template_make(layout, state.main);
    if (!state.page) return PAGE_BROKEN;
    state.handler = handler;
    state.waiting = true;
    // The texts go to consecutive control ids: FIRST 1011 fills 1011, 1012 and 1013.
    for (int i = 0; i < 3; ++i) set_text(first + i, texts[i]);
    if (os_hwnd list = os_get_dlg_item(state.page, ID_LIST))
        for (const std::string& row : rows) os_send_message(list, LB_ADDSTRING, 0, reinterpret_cast<os_lparam>(row.c_str()));
    // The checkbox starts with the last choice and can be changed only when the log was usable.
    if (os_hwnd added = os_get_dlg_item(state.page, ID_ADDED)) {
        os_send_message(added, BM_SETCHECK, state.remove_added ? BST_CHECKED : BST_UNCHECKED, 0);
        os_enable_window(added, state.can_choose);
    }
    os_show_window(state.page, SW_SHOW);
    os_set_focus(os_get_dlg_item(state.page, IDOK));
    while (state.waiting) {
        os_msg message;
        // A quit request from ask_stop, or a failed read, ends the wait as PAGE_STOPPED, for which
        // un_pages_run returns 0.
        if (os_get_message(&message) <= 0) return PAGE_STOPPED;
        os_hwnd dialog = dialog_of(message.hwnd);
        if (dialog && os_is_dialog_message(dialog, &message)) continue;
        os_translate_message(&message);
        os_dispatch_message(&message);
    }
    return PAGE_DONE;
}

}  // namespace

void un_last_page_texts(const un_report& report, std::string out[3])
{
    out[2] = un_msg("P3OK");
    if (!report.log_problem.empty()) {
        out[0] = report.log_problem;
        // The log's problem becomes a sentence: "cannot open log" reads "Cannot open log.".
        if (out[0][0] >= 'a' && out[0][0] <= 'z') out[0][0] = static_cast<char>(out[0][0] - 'a' + 'A');
        if (out[0].back() != '.') out[0] += '.';
        out[1] = un_msg("P3NOTHING");
    } else if (un_report_failed(report)) {
        size_t failed = un_report_count(report, UN_NOT_REMOVED) + un_report_count(report, UN_REFUSED);
        out[0] = un_msg("P3FAILED", {std::to_string(failed)});
        out[1] = un_msg("P3NOTDONE");
    } else {
        out[0].clear();
        out[1] = un_msg("P3DONE");
    }
}

int un_pages_run(const std::string& log_path, const un_places& places)
{
    un_log log;
    un_report report;
    // With no log path there is nothing to read: the pages still run, but usable stays false and
    // nothing is removed.
    report.log_problem = log_path.empty() ? un_msg("P1NOLOG") : un_log_read(log_path, &log);
    const bool usable = report.log_problem.empty();

    state = State{};
    // One class for the main window and the pages; the templates name it "UnInstall".
    static const os_window_class window_class{"Uninstall", 0, window_proc, 30, nullptr, OS_CURSOR_ARROW,
                                              OS_COLOR_BTNFACE + 1};
    if (!os_register_class(&window_class)) {
        os_message_box(un_msg("TITLE").c_str(), un_msg("CLASS").c_str(), OS_MB_OK | OS_MB_ICONHAND);
        return 2;
    }
    un_template layout;
    // The main window is made from the template "Uninstall" with no parent; each page is made as
    // its child.
    if (!un_template_load("Uninstall", &layout).empty() || !(state.main = un_template_make(layout, nullptr))) return 2;
    os_show_window(state.main, SW_SHOWNORMAL);

    state.can_choose = usable;
    const std::string first[3] = {un_msg("P1A"),
                                  log_path.empty() ? report.log_problem
                                  : usable         ? un_msg("P1LOG", {un_short_path(log_path, places.home)})
                                                   : un_msg("P1BAD", {report.log_problem}),
                                  usable ? un_msg("P1KEEP", {un_short_path(places.data, places.home)}) : std::string()};
    // Back on the second page repeats both pages; the second page's third text is worked out anew
    // each round, so it follows the checkbox as left on the first page.
    for (;;) {
        PageEnd end = show_page("Prompt1", 1011, first, first_page);
        if (end != PAGE_DONE) return end == PAGE_STOPPED ? 0 : 2;
        const std::string second[3] = {un_msg("P2A"), un_msg("P2B"),
                                       usable ? un_msg(state.remove_added ? "P2ADDED" : "P2KEEP") : std::string()};
        end = show_page("Prompt2", 1014, second, second_page);
        if (end != PAGE_DONE) return end == PAGE_STOPPED ? 0 : 2;
        if (!state.back) break;
    }

    if (usable) {
        un_options options;
        options.remove_added = state.remove_added;
        un_remove_all(log, places, options, &report);
    }
    std::string last[3];
    un_last_page_texts(report, last);
    // Set before the last page shows, so closing the main window finishes that page instead of
    // asking to stop.
    state.last_page = true;
    PageEnd end = show_page("Prompt3", 1018, last, last_page, un_report_lines(report, places.home));
    if (os_is_window(state.main)) os_destroy_window(state.main);
    if (end == PAGE_BROKEN) return 2;
    // A log that could not be used ends with 0 although the report counts it as failed, since
    // nothing was tried.
    return usable && un_report_failed(report) ? 1 : 0;
}

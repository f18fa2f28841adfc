// The held printer, its dialogs, and one page printed through a graphics context on the printer.
#include "toolkit/dialogs/printing.h"

#include "platform/os_app.h"
#include "toolkit/base/messages.h"
#include "toolkit/graphics/gc.h"
#include "toolkit/graphics/screen.h"

namespace {

// The one printer every function here works on. It is null until tk_print_printer makes it, and
// while making it fails, so each later call tries again.
os_printer held = nullptr;

// The job under way, for the body's progress reports.
struct Running {
    os_print_job job;
    tk_print_abort_check abort;
    void* abort_ref;
    // Once set by the abort check or the progress window, it stays set for the rest of the job.
    bool stopped;
};
// Points at a Running on tk_print_run's stack only while the body runs; otherwise it is null, so
// tk_print_progress returns false.
Running* running = nullptr;

// Device pixels at DPI to OS units (180 to the inch).
int32_t to_os(int32_t pixels, int32_t dpi) { return tk_muldiv(pixels, 180, dpi); }

// Converts the device-pixel layout into a redraw block with y upwards, so the sheet lies below y =
// 0. At 600 dpi with a 100-pixel left offset, to_os gives 30 units and visible.xmin is -30.
void fill_block(tk_print_block* block, tk_gc* gc)
{
    const os_page_layout& page = block->layout;
    tk_redraw& redraw = block->redraw;
    redraw.window = nullptr;
    redraw.visible = tk_box{-to_os(page.offset_x, page.dpi_x),
                            to_os(page.offset_y, page.dpi_y) - to_os(page.physical_height, page.dpi_y),
                            to_os(page.physical_width, page.dpi_x) - to_os(page.offset_x, page.dpi_x),
                            to_os(page.offset_y, page.dpi_y)};
    redraw.scroll_x = redraw.scroll_y = 0;
    // The printable area spans (0, -height) to (width, 0); for example, 6000 pixels high at 600
    // dpi gives ymin -1800.
    redraw.graphics = tk_box{0, -to_os(page.printable_height, page.dpi_y), to_os(page.printable_width, page.dpi_x), 0};
    redraw.gc = gc;
    // OS-unit (0, 0) falls on the printable area's top-left pixel; conversions use the printer's
    // resolution.
    tk_gc_set_origin(gc, 0, 0);
    // The context converts at the printer's resolution, with its pixel origin at the printable
    // offset and window_px as the printable rectangle in device pixels.
    gc->dpi_x = page.dpi_x;
    gc->dpi_y = page.dpi_y;
    gc->pixel_origin_x = page.offset_x;
    gc->pixel_origin_y = page.offset_y;
    gc->window_px = os_rect{page.offset_x, page.offset_y, page.offset_x + page.printable_width,
                            page.offset_y + page.printable_height};
}

}  // namespace

tk_err tk_print_init()
{
    // A program without windows reaches the print support only when it prints.
    if (os_app_started()) tk_print_printer();
    return nullptr;
}

void tk_print_quit() { tk_print_set_printer(nullptr); }

os_printer tk_print_printer()
{
    if (!held) held = os_printer_create();
    return held;
}

void tk_print_set_printer(os_printer printer)
{
    // Comparing first keeps a printer passed in again from being freed while it is still held.
    if (held != printer) os_printer_destroy(held);
    held = printer;
}

tk_err tk_print_setup(os_hwnd owner, bool* out_chosen)
{
    *out_chosen = false;
    // Made on demand; held is tested afterwards because making it can fail.
    tk_print_printer();
    if (!held) return tk_make_error(TK_ERR_NO_PRINTER);
    const int result = os_page_setup_dialog(owner, held);
    if (result == OS_PRINT_FAILED) return tk_os_last_error_always("PageSetupDlg", nullptr);
    *out_chosen = result == OS_PRINT_CHOSEN;
    return nullptr;
}

tk_err tk_print_choose(os_hwnd owner, const char* title, bool* out_chosen)
{
    *out_chosen = false;
    tk_print_printer();
    if (!held) return tk_make_error(TK_ERR_NO_PRINTER);
    const int result = os_print_dialog(owner, held, title);
    if (result == OS_PRINT_FAILED) return tk_os_last_error_always("PrintDlg", nullptr);
    *out_chosen = result == OS_PRINT_CHOSEN;
    return nullptr;
}

tk_err tk_print_run(const char* doc_name, tk_print_body body, void* ref, tk_print_abort_check abort, void* abort_ref)
{
    tk_print_printer();
    if (!held) return tk_make_error(TK_ERR_NO_PRINTER);
    tk_print_block block{};
    os_printer_layout(held, &block.layout);
    // A zero or negative resolution or printable size counts as no printer, which also keeps every
    // conversion's dpi divisor at least 1.
    if (block.layout.dpi_x < 1 || block.layout.dpi_y < 1 || block.layout.printable_width < 1 ||
        block.layout.printable_height < 1)
        return tk_make_error(TK_ERR_NO_PRINTER);
    tk_gc* gc = tk_gc_create();
    if (!gc) return tk_make_error(TK_ERR_NO_MEMORY);
    os_print_job job = nullptr;
    // os_print_start fills the context's device context. On failure the context is freed before
    // the error is returned.
    if (!os_print_start(held, doc_name, &job, &gc->dc)) {
        tk_gc_free(gc);
        return tk_os_last_error_always("StartDoc", "%s", doc_name ? doc_name : "");
    }
    fill_block(&block, gc);
    Running now{job, abort, abort_ref, false};
    // Set only around the body, so progress reports reach this job and stop once it ends.
    running = &now;
    tk_gc_select(gc);
    tk_err err = body(&block, ref);
    tk_gc_deselect();
    running = nullptr;
    // A stopped job is over without a word: the user asked for it.
    if (!err && now.stopped) err = tk_make_error(TK_ERR_REPORTED);
    // Any error asks os_print_end to abandon the page. An ending failure is reported only when
    // nothing failed before it.
    const bool ended = os_print_end(job, err != nullptr);
    tk_gc_free(gc);
    if (!err && !ended) err = tk_os_last_error_always("EndDoc", "%s", doc_name ? doc_name : "");
    return err;
}

bool tk_print_progress(int32_t percent)
{
    if (!running) return false;
    // Once stopped, the abort check and progress window are not consulted again.
    if (running->stopped) return true;
    // Without an abort check, the job's progress window shows the PRNPROG message and the
    // percentage.
    if (running->abort)
        running->stopped = running->abort(percent, running->abort_ref);
    else
        running->stopped = os_print_progress(running->job, nullptr, tk_msg_lookup("PRNPROG"), percent);
    return running->stopped;
}

bool tk_print_printable_area(int32_t units, int32_t* out_left, int32_t* out_right, int32_t* out_top,
                             int32_t* out_bottom)
{
    // With units 72000, a 100-pixel offset at 600 dpi gives a left edge of 12000.
    if (!tk_print_printer()) return false;
    os_page_layout page{};
    os_printer_layout(held, &page);
    if (page.dpi_x < 1 || page.dpi_y < 1) return false;
    *out_left = tk_muldiv(page.offset_x, units, page.dpi_x);
    *out_right = *out_left + tk_muldiv(page.printable_width, units, page.dpi_x);
    *out_top = tk_muldiv(page.offset_y, units, page.dpi_y);
    *out_bottom = *out_top + tk_muldiv(page.printable_height, units, page.dpi_y);
    return true;
}

bool tk_print_paper(int32_t* out_width, int32_t* out_height)
{
    if (!tk_print_printer()) return false;
    os_printer_paper(held, out_width, out_height);
    return true;
}

bool tk_print_printer_profile(char* buffer, size_t size)
{
    // A null buffer or zero size is left untouched.
    if (buffer && size > 0) buffer[0] = '\0';
    return false;
}

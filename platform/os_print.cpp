// Printers and print jobs on Qt's print support: a QPrinter held per printer record, its page
// set-up and print dialogs, and a one-page job painted through a device context.
#include "platform/os_print.h"

#include <QByteArray>
#include <QFile>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <cmath>
#include <new>

#include "platform/os_app.h"
#include "platform/os_dc_qt.h"
#include "platform/os_error.h"
#include "platform/os_window_qt.h"

// The record an os_printer points to: it owns the QPrinter, in high-resolution mode, whose paper,
// margins, resolution and output stay set between jobs.
struct os_printer_record {
    QPrinter printer{QPrinter::HighResolution};
};

// One job's state: the printer it draws on, the device context handed to the caller, the PDF
// target with the temporary name written meanwhile, the clock that delays the progress window, and
// the flag that window's Cancel button sets.
struct os_print_job_record {
    os_printer printer;
    os_dc dc;
    QString target;     // the PDF file asked for, or empty for a printer
    QString temporary;  // the file being written meanwhile
    QElapsedTimer clock;
    std::unique_ptr<QProgressDialog> progress;
    bool cancelled;
};

namespace {

os_print_dialog_hook current_hook = nullptr;

constexpr double mpt_per_point = 1000.0;  // millipoints per PostScript point
constexpr int32_t mpt_per_mm = 2835;      // 72000 / 25.4, rounded
// Five metres of paper: 5000 × 2835 = 14,175,000 millipoints, the upper bound os_printer_set_paper
// accepts.
constexpr int32_t largest_paper = 5000 * mpt_per_mm;

// Print support needs the application object; a program without a display (qxconvert) gets an
// off-screen one.
bool start_support()
{
    if (os_app_started()) return true;
    // The last argument 0 keeps any QT_QPA_PLATFORM already set in the environment.
    if (!os_display_available()) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (os_app_start(0, nullptr)) return true;
    os_set_last_error(OS_ERROR_NO_DISPLAY);
    return false;
}

// Writes TEXT as UTF-8 into OUT, cut to SIZE - 1 bytes and always terminated; a null or zero-sized
// buffer is left alone.
void copy_out(const QString& text, char* out, size_t size)
{
    if (!out || size == 0) return;
    const QByteArray bytes = text.toUtf8();
    std::snprintf(out, size, "%s", bytes.constData());
}

// The sheet and the printable area inside its margins, device pixels from the sheet's corner. The
// device draws on the whole sheet (positions are measured from the paper's corner), so the page
// layout's own painting rectangle is the sheet: the margins are applied here.
void sheet_and_printable(QPrinter& device, QRect* out_sheet, QRect* out_printable)
{
    const QPageLayout layout = device.pageLayout();
    const int resolution = device.resolution();
    *out_sheet = layout.fullRectPixels(resolution).translated(-layout.fullRectPixels(resolution).topLeft());
    const QMargins margins = layout.marginsPixels(resolution);
    *out_printable = out_sheet->marginsRemoved(margins);
    // When the margins leave nothing, the whole sheet is used, so callers never get an empty
    // drawing area.
    if (out_printable->isEmpty()) *out_printable = *out_sheet;
}

QWidget* owner_widget(os_hwnd owner)
{
    // Null for a handle that has no window record, in which case the dialogs have no parent
    // widget.
    os_window* record = os_window_record(owner);
    return record ? record->frame : nullptr;
}

}  // namespace

os_printer os_printer_create()
{
    if (!start_support()) return nullptr;
    auto* record = new (std::nothrow) os_printer_record;
    if (!record) {
        os_set_last_error(ENOMEM);
        return nullptr;
    }
    // The whole sheet is the device: positions are measured from the paper's corner.
    record->printer.setFullPage(true);
    // With no default printer the record writes PDF at 300 dpi; its file name stays empty until
    // os_printer_set_file gives one, and os_print_start refuses to start before that.
    const QPrinterInfo chosen = QPrinterInfo::defaultPrinter();
    if (!chosen.isNull()) {
        record->printer.setPrinterName(chosen.printerName());
    } else {
        record->printer.setOutputFormat(QPrinter::PdfFormat);
        record->printer.setResolution(300);
        // A file has no edge it cannot print on.
        record->printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    }
    return record;
}

void os_printer_destroy(os_printer printer) { delete printer; }

bool os_printers_installed() { return start_support() && !QPrinterInfo::availablePrinters().isEmpty(); }

void os_printer_name(os_printer printer, char* out, size_t size)
{
    // A printer writing PDF reports an empty name, even when an earlier printer name is still
    // held.
    copy_out(printer->printer.outputFormat() == QPrinter::PdfFormat ? QString() : printer->printer.printerName(), out,
             size);
}

void os_printer_set_file(os_printer printer, const char* path)
{
    QPrinter& device = printer->printer;
    if (path && *path) {
        device.setOutputFormat(QPrinter::PdfFormat);
        device.setOutputFileName(QString::fromUtf8(path));
        return;
    }
    device.setOutputFileName(QString());
    // Clearing the path goes back to native output only when a printer is installed; otherwise the
    // record stays in PDF mode with no file name.
    if (device.outputFormat() == QPrinter::PdfFormat && os_printers_installed()) {
        device.setOutputFormat(QPrinter::NativeFormat);
        // A record that began in PDF mode has no printer name yet, so the default printer is
        // filled in.
        if (device.printerName().isEmpty()) device.setPrinterName(QPrinterInfo::defaultPrinter().printerName());
    }
}

void os_printer_file(os_printer printer, char* out, size_t size)
{
    copy_out(printer->printer.outputFormat() == QPrinter::PdfFormat ? printer->printer.outputFileName() : QString(),
             out, size);
}

bool os_printer_set_paper(os_printer printer, int32_t width, int32_t height)
{
    // The 1 mm lower bound is 2835 millipoints; for example A4 is 210 × 2835 = 595,350 by 297 ×
    // 2835 = 841,995.
    if (width < mpt_per_mm || height < mpt_per_mm || width > largest_paper || height > largest_paper) return false;
    const bool landscape = width > height;
    // The size is always given upright, shorter side first (A4: 595.35 × 841.995 points), and the
    // orientation is set on its own below.
    const QSizeF upright(std::min(width, height) / mpt_per_point, std::max(width, height) / mpt_per_point);
    // A named size when one is this close, so that the printer picks its own tray.
    const QPageSize::PageSizeId id = QPageSize::id(upright, QPageSize::Point, QPageSize::FuzzyMatch);
    // With no named size close enough, a custom size of exactly these points is made.
    const QPageSize size = id != QPageSize::Custom ? QPageSize(id)
                                                   : QPageSize(upright, QPageSize::Point, QString(), QPageSize::ExactMatch);
    QPrinter& device = printer->printer;
    device.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    return device.setPageSize(size);
}

void os_printer_paper(os_printer printer, int32_t* out_width, int32_t* out_height)
{
    const QPageLayout layout = printer->printer.pageLayout();
    const QSizeF points = layout.fullRect(QPageLayout::Point).size();
    *out_width = static_cast<int32_t>(points.width() * mpt_per_point + 0.5);
    *out_height = static_cast<int32_t>(points.height() * mpt_per_point + 0.5);
}

bool os_printer_set_margins(os_printer printer, const os_print_margins* margins)
{
    int32_t width = 0, height = 0;
    // The margins are checked against the paper currently set, so the paper has to be set first;
    // on A4 portrait, left 10,000 plus right 600,000 is at least 595,350 and is refused.
    os_printer_paper(printer, &width, &height);
    if (margins->left < 0 || margins->top < 0 || margins->right < 0 || margins->bottom < 0) return false;
    // The sums are taken in 64 bits so that two large int32 margins cannot overflow.
    if (int64_t{margins->left} + margins->right >= width || int64_t{margins->top} + margins->bottom >= height)
        return false;
    const QMarginsF points(margins->left / mpt_per_point, margins->top / mpt_per_point,
                           margins->right / mpt_per_point, margins->bottom / mpt_per_point);
    // The result is whether QPrinter took the margins.
    return printer->printer.setPageMargins(points, QPageLayout::Point);
}

void os_printer_margins(os_printer printer, os_print_margins* out_margins)
{
    const QMarginsF points = printer->printer.pageLayout().margins(QPageLayout::Point);
    out_margins->left = static_cast<int32_t>(points.left() * mpt_per_point + 0.5);
    out_margins->top = static_cast<int32_t>(points.top() * mpt_per_point + 0.5);
    out_margins->right = static_cast<int32_t>(points.right() * mpt_per_point + 0.5);
    out_margins->bottom = static_cast<int32_t>(points.bottom() * mpt_per_point + 0.5);
}

void os_printer_set_resolution(os_printer printer, int32_t dpi)
{
    // A zero or negative resolution is ignored.
    if (dpi > 0) printer->printer.setResolution(dpi);
}

void os_printer_layout(os_printer printer, os_page_layout* out_layout)
{
    QPrinter& device = printer->printer;
    QRect paper, page;
    sheet_and_printable(device, &paper, &page);
    // The device has one resolution, used for both axes.
    out_layout->dpi_x = device.resolution();
    out_layout->dpi_y = device.resolution();
    out_layout->physical_width = paper.width();
    out_layout->physical_height = paper.height();
    // The sheet starts at (0, 0), so the offsets are the left and top margins in pixels: 36-point
    // (half-inch) margins at 300 dpi give 150.
    out_layout->offset_x = page.x() - paper.x();
    out_layout->offset_y = page.y() - paper.y();
    out_layout->printable_width = page.width();
    out_layout->printable_height = page.height();
}

os_print_dialog_hook os_set_print_dialog_hook(os_print_dialog_hook hook)
{
    os_print_dialog_hook previous = current_hook;
    current_hook = hook;
    return previous;
}

int os_page_setup_dialog(os_hwnd owner, os_printer printer)
{
    // A hook replaces the dialog completely and its answer is returned as it is; print support is
    // not started for it.
    if (current_hook) return current_hook(OS_PRINT_DIALOG_SETUP, owner, printer);
    if (!start_support()) return OS_PRINT_FAILED;
    // The dialog edits the held QPrinter directly, so an accepted choice is already in the record.
    QPageSetupDialog dialog(&printer->printer, owner_widget(owner));
    return dialog.exec() == QDialog::Accepted ? OS_PRINT_CHOSEN : OS_PRINT_CANCELLED;
}

int os_print_dialog(os_hwnd owner, os_printer printer, const char* title)
{
    if (current_hook) return current_hook(OS_PRINT_DIALOG_PRINT, owner, printer);
    if (!start_support()) return OS_PRINT_FAILED;
    QPrintDialog dialog(&printer->printer, owner_widget(owner));
    // One sheet, one copy: the page range and collation choices mean nothing here.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
    // Printing to a file is left available so that a PDF can be chosen as the target.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (title && *title) dialog.setWindowTitle(QString::fromUtf8(title));
    // Room for the title and for a file's path.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(560, 0)));
    return dialog.exec() == QDialog::Accepted ? OS_PRINT_CHOSEN : OS_PRINT_CANCELLED;
}

bool os_print_start(os_printer printer, const char* doc_name, os_print_job* out_job, os_dc* out_dc)
{
    *out_job = nullptr;
    *out_dc = nullptr;
    if (!start_support()) return false;
    // The device context stays null until painting begins, and the job starts uncancelled.
    auto* job = new (std::nothrow) os_print_job_record{printer, nullptr, {}, {}, {}, {}, false};
    if (!job) {
        os_set_last_error(ENOMEM);
        return false;
    }
    QPrinter& device = printer->printer;
    device.setDocName(QString::fromUtf8(doc_name ? doc_name : ""));
    // One copy and full-page mode are forced for every job, whatever a dialog set, so that drawing
    // positions are measured from the paper's corner.
    device.setCopyCount(1);
    device.setFullPage(true);
    if (device.outputFormat() == QPrinter::PdfFormat) {
        job->target = device.outputFileName();
        if (job->target.isEmpty()) {
            delete job;
            os_set_last_error(ENOENT);
            return false;
        }
        // For the target out.pdf the job writes out.pdf.part.
        job->temporary = job->target + ".part";
        device.setOutputFileName(job->temporary);
    }
    QRect sheet, page;
    sheet_and_printable(device, &sheet, &page);
    // Painting on the device begins here, clipped to the printable rectangle.
    job->dc = os_dc_on_device(&device, page);
    if (!job->dc) {
        // Painting could not begin: the file's folder cannot be written, or the spooler refused.
        const int code = job->temporary.isEmpty() ? EIO : EACCES;
        if (!job->temporary.isEmpty()) {
            QFile::remove(job->temporary);
            device.setOutputFileName(job->target);
        }
        delete job;
        os_set_last_error(code);
        return false;
    }
    os_dc_painter(job->dc)->setRenderHint(QPainter::LosslessImageRendering);
    // The clock starts only once painting has begun; os_print_progress measures its half-second
    // from here.
    job->clock.start();
    *out_job = job;
    *out_dc = job->dc;
    return true;
}

bool os_print_progress(os_print_job job, os_hwnd owner, const char* title, int percent)
{
    if (!job) return false;
    // The window is made on the first call that comes at least 500 ms after the start, so a job
    // that ends sooner never shows one.
    if (!job->progress && job->clock.elapsed() >= 500) {
        job->progress = std::make_unique<QProgressDialog>(owner_widget(owner));
        job->progress->setRange(0, 100);
        job->progress->setWindowTitle(QString::fromUtf8(title ? title : ""));
        job->progress->setLabelText(job->printer->printer.docName());
        job->progress->setWindowModality(Qt::WindowModal);
        job->progress->setMinimumDuration(0);
        // The dialog, and the connection with it, are destroyed in os_print_end before the job
        // record is deleted.
        QObject::connect(job->progress.get(), &QProgressDialog::canceled, [job] { job->cancelled = true; });
    }
    if (job->progress) {
        job->progress->setValue(std::clamp(percent, 0, 100));
        // Events are handled for up to 20 ms, which lets a click on Cancel reach the handler that
        // sets the flag.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Once set, the flag stays true for the rest of the job.
    return job->cancelled;
}

bool os_print_end(os_print_job job, bool abandon)
{
    if (!job) return false;
    job->progress.reset();
    QPrinter& device = job->printer->printer;
    // The job is aborted before the device context ends its painting, so that the page is thrown
    // away.
    if (abandon) device.abort();
    os_dc_image_end(job->dc);
    // The job succeeds only when it was not abandoned and the printer is not in its error state
    // after painting ended.
    bool done = !abandon && device.printerState() != QPrinter::Error;
    int code = done ? 0 : abandon ? ECANCELED : EIO;
    if (!job->temporary.isEmpty()) {
        // The target name is put back whatever the outcome, so the next job starts from it.
        device.setOutputFileName(job->target);
        if (done) {
            // Only a complete file takes the name asked for.
            QFile::remove(job->target);
            // QFile::rename does not overwrite an existing file, which is why the target is
            // removed first.
            if (!QFile::rename(job->temporary, job->target)) {
                done = false;
                code = EACCES;
            }
        }
        // On any failure the temporary file is deleted.
        if (!done) QFile::remove(job->temporary);
    }
    delete job;
    if (!done) os_set_last_error(code);
    return done;
}

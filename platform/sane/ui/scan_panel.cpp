// The shared scanner panel: devices, options, preview, estimate, progress and status.
#include "platform/sane/ui/scan_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <cstdlib>

#include "platform/sane/core/scan_discovery.h"
#include "platform/sane/ui/scan_preview.h"

namespace {

// The options shown first, in this order, with the user's words for them.
struct MainOption {
    const char* name;
    const char* label;
};
// Backend option names shown in the main form. This order, not the backend's, sets the rows, and a
// name the device lacks simply gets no row.
const MainOption main_options[] = {
    {"source", "Source:"}, {"mode", "Mode:"},       {"depth", "Bits per sample:"}, {"resolution", "Resolution (dpi):"},
    {"tl-x", "Left (mm):"}, {"tl-y", "Top (mm):"}, {"br-x", "Right (mm):"},       {"br-y", "Bottom (mm):"},
};

// Options named here never go to the More options box, even when build_options leaves them out of
// the main form.
bool is_main(const std::string& name)
{
    for (const MainOption& option : main_options)
        if (name == option.name) return true;
    return false;
}

// Whole values print without decimals and others with two, so 300.0 gives "300" and 25.4 gives
// "25.40". Combo items, set_editor_value's lookup and structure() all use this rendering, so a
// value matches its list entry.
QString number_text(double value)
{
    return value == std::floor(value) ? QString::number(static_cast<long long>(value)) : QString::number(value, 'f', 2);
}

// Vendor and model, or the opening name when both are empty, followed by the name in parentheses.
// Vendor "A", model "B" and name "net:x" give "A B (net:x)".
QString device_label(const ScanDeviceInfo& device)
{
    QString text = QString::fromStdString(device.vendor + " " + device.model).trimmed();
    if (text.isEmpty()) text = QString::fromStdString(device.name);
    return text + " (" + QString::fromStdString(device.name) + ")";
}

}  // namespace

// Builds the widgets and wires their signals, then puts the last-used device into discovery and
// starts it. The session stays empty until open_device opens one.
ScanPanel::ScanPanel(const QString& prefix, QWidget* parent)
    : QWidget(parent), prefix_(prefix), session_(std::make_unique<ScanSession>())
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* device_row = new QHBoxLayout;
    device_row->addWidget(new QLabel("Scanner:", this));
    devices_ = new QComboBox(this);
    devices_->setObjectName(prefix_ + ".device");
    devices_->setMinimumWidth(280);
    devices_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    device_row->addWidget(devices_, 1);
    rescan_ = new QPushButton("Look again", this);
    rescan_->setObjectName(prefix_ + ".rescan");
    device_row->addWidget(rescan_);
    outer->addLayout(device_row);
    discovery_ = new QLabel(this);
    discovery_->setObjectName(prefix_ + ".discovery");
    outer->addWidget(discovery_);

    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    main_box_ = new QWidget(this);
    main_form_ = new QFormLayout(main_box_);
    main_form_->setContentsMargins(0, 0, 0, 0);
    left->addWidget(main_box_);
    auto* more_group = new QGroupBox("More options", this);
    auto* more_outer = new QVBoxLayout(more_group);
    auto* scroll = new QScrollArea(more_group);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumHeight(120);
    // Created without a parent because setWidget hands it to the scroll area, which owns it from
    // then on.
    more_box_ = new QWidget;
    more_layout_ = new QVBoxLayout(more_box_);
    // The trailing stretch keeps the rows packed at the top. build_options takes it out with
    // everything else and adds it back last.
    more_layout_->addStretch();
    scroll->setWidget(more_box_);
    more_outer->addWidget(scroll);
    left->addWidget(more_group, 1);
    middle->addLayout(left, 3);

    auto* right = new QVBoxLayout;
    preview_ = new ScanPreview(this);
    preview_->setObjectName(prefix_ + ".preview");
    right->addWidget(preview_, 1);
    preview_button_ = new QPushButton("Preview", this);
    preview_button_->setObjectName(prefix_ + ".preview-button");
    right->addWidget(preview_button_);
    middle->addLayout(right, 2);
    outer->addLayout(middle, 1);

    estimate_ = new QLabel(this);
    estimate_->setObjectName(prefix_ + ".estimate");
    outer->addWidget(estimate_);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(prefix_ + ".progress");
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    outer->addWidget(progress_);
    status_ = new QLabel(this);
    status_->setObjectName(prefix_ + ".status");
    status_->setWordWrap(true);
    outer->addWidget(status_);

    ticker_ = new QTimer(this);
    ticker_->setInterval(200);  // progress at least twice a second, whatever the device does
    // Polls the session's progress. A negative value means unknown, and the range 0..0 then shows
    // a busy bar; otherwise a fraction such as 0.42 shows as 42.
    connect(ticker_, &QTimer::timeout, this, [this] {
        double done = session_->progress();
        if (done < 0) {
            progress_->setRange(0, 0);
        } else {
            progress_->setRange(0, 100);
            progress_->setValue(static_cast<int>(done * 100));
        }
    });

    connect(devices_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Ignored while devices_changed refills the list, so repopulating reopens nothing. The
        // device is looked up by name in the current discovery list, and open_device does nothing
        // if it is already open.
        if (updating_ || index < 0) return;
        std::vector<ScanDeviceInfo> found = scan_discovery_devices();
        std::string name = devices_->itemData(index).toString().toStdString();
        for (const ScanDeviceInfo& device : found)
            if (device.name == name) open_device(device);
    });
    connect(rescan_, &QPushButton::clicked, this, [] { scan_discovery_start(true); });
    connect(preview_button_, &QPushButton::clicked, this, [this] { start_preview(); });
    // A marked rectangle becomes four separate sets, one per corner option, each counted in
    // pending_sets_. std::to_string writes six decimals, so 12.5 is sent as "12.500000".
    preview_->on_marked = [this](const QRectF& area) {
        option_changed("tl-x", std::to_string(area.left()));
        option_changed("tl-y", std::to_string(area.top()));
        option_changed("br-x", std::to_string(area.right()));
        option_changed("br-y", std::to_string(area.bottom()));
    };

    // The device used last is there at once, before discovery has heard from any backend.
    ScanDeviceInfo last;
    // A remembered device enters the discovery list before the first devices_changed, so it can be
    // offered and opened at once.
    if (scan_settings_last_device(&last)) scan_discovery_remember(last);
    // Registered before discovery is started, so the round started next reaches this panel; the
    // destructor releases the handle.
    listener_ = scan_discovery_listen([this] { devices_changed(); });
    // Devices may have come or gone since the last window: each one looks afresh (a round still
    // under way goes on).
    scan_discovery_start(!scan_discovery_running());
    // Fills the list once directly, which also opens a device when one is already known.
    devices_changed();
}

ScanPanel::~ScanPanel()
{
    // Unlistening comes first, so discovery cannot call into a panel being destroyed; the session
    // is cancelled after that.
    scan_discovery_unlisten(listener_);
    session_->cancel();
}

// pending_sets_ counts both option sets and estimates still awaiting an answer, so Scan stays
// disabled until the device has caught up.
bool ScanPanel::ready() const { return session_->is_open() && !scanning_ && pending_sets_ == 0; }

// Refills the device combo from discovery and keeps the right entry selected. It also updates the
// discovery line and opens the selected device when nothing is open or being opened.
void ScanPanel::devices_changed()
{
    std::vector<ScanDeviceInfo> found = scan_discovery_devices();
    // With updating_ set, the combo's index signals are ignored while it is cleared and refilled.
    updating_ = true;
    QString current = devices_->currentData().toString();
    devices_->clear();
    for (const ScanDeviceInfo& device : found) devices_->addItem(device_label(device), QString::fromStdString(device.name));
    // The device open stays chosen (under its new name, when it was found again under one).
    QString wanted = session_->is_open() ? QString::fromStdString(session_->device().name) : current;
    // The entry to select is, in order of preference: the open session's device, then the entry
    // that was selected, then the device still being opened.
    if (wanted.isEmpty() && !opening_.empty()) wanted = QString::fromStdString(opening_);
    int index = devices_->findData(wanted);
    // Falls back to the first device. With an empty list the index stays -1 and the combo shows no
    // selection.
    if (index < 0 && !found.empty()) index = 0;
    devices_->setCurrentIndex(index);
    updating_ = false;
    bool looking = scan_discovery_running();
    discovery_->setText(looking ? "Looking for scanners..." : found.empty() ? "No scanners were found." : "");
    discovery_->setVisible(!discovery_->text().isEmpty());
    rescan_->setEnabled(!looking);
    // Opens a device automatically only when no session is open and none is being opened. index
    // comes from a combo filled from found, so it is a valid position in found.
    if (!session_->is_open() && opening_.empty() && index >= 0) open_device(found[static_cast<size_t>(index)]);
    if (on_state_changed) on_state_changed();
}

// Does nothing for the device already open, and nothing while a scan runs on the current session.
void ScanPanel::open_device(const ScanDeviceInfo& device)
{
    if (session_->is_open() && session_->device().name == device.name) return;
    if (scanning_) return;
    opening_ = device.name;
    // A new session for the new device: answers about the old one no longer matter.
    session_ = std::make_unique<ScanSession>();
    // Old editors and the structure signature are cleared, so build_options rebuilds from the new
    // session.
    editors_.clear();
    built_structure_.clear();
    build_options();
    set_status("Opening " + device_label(device) + "...");
    if (on_state_changed) on_state_changed();
    // The raw pointer is compared with session_ in the callback; if another device was chosen
    // meanwhile, the answer is dropped.
    ScanSession* session = session_.get();
    session->open(device, [this, session](const std::string& error) {
        if (session != session_.get()) return;
        opening_.clear();
        if (!error.empty()) {
            set_status(QString::fromStdString(error), true);
        } else {
            set_status("");
            session_->remember();
            // Found again under another name: the list shows it.
            devices_changed();
        }
        // Runs on failure too, so the options, estimate and button state match whatever the
        // session now holds.
        after_change();
    });
}

// Builds a signature of each option's name, kind, activity, settability, list sizes and range
// ends, leaving out values. An active, settable Int option "resolution" with three listed numbers
// gives "resolution|1as0:3:0:0;". Equal signatures mean only values changed.
std::string ScanPanel::structure() const
{
    std::string text;
    for (const ScanOption& option : session_->options()) {
        text += option.name + "|" + std::to_string(static_cast<int>(option.kind)) + (option.active ? "a" : "-") +
                (option.settable ? "s" : "-") + std::to_string(option.texts.size()) + ":" +
                std::to_string(option.numbers.size()) + ":" + number_text(option.min).toStdString() + ":" +
                number_text(option.max).toStdString() + ";";
    }
    return text;
}

QWidget* ScanPanel::make_editor(const ScanOption& option, QWidget* parent)
{
    // The name is copied so that the lambdas below do not depend on the option record, which a
    // rebuild replaces.
    const std::string name = option.name;
    QWidget* editor = nullptr;
    switch (option.kind) {
    case ScanOptionKind::Bool: {
        auto* box = new QCheckBox(QString::fromStdString(option.title), parent);
        // Sends "1" or "0", the text form that ScanOption::value uses for booleans.
        connect(box, &QCheckBox::toggled, this, [this, name](bool on) { option_changed(name, on ? "1" : "0"); });
        editor = box;
        break;
    }
    case ScanOptionKind::Button: {
        auto* button = new QPushButton(QString::fromStdString(option.title), parent);
        // A button option is pressed by setting it with an empty value.
        connect(button, &QPushButton::clicked, this, [this, name] { option_changed(name, ""); });
        editor = button;
        break;
    }
    case ScanOptionKind::String:
        // Without a list, free text is sent once on editingFinished (Enter or leaving the field),
        // not on each keystroke.
        if (option.texts.empty()) {
            auto* edit = new QLineEdit(parent);
            connect(edit, &QLineEdit::editingFinished, this, [this, name, edit] { option_changed(name, edit->text().toStdString()); });
            editor = edit;
        } else {
            auto* combo = new QComboBox(parent);
            for (const std::string& text : option.texts) combo->addItem(QString::fromStdString(text));
            // Sends the shown text; for numeric lists that is number_text's form, such as "300" or
            // "2.50".
            connect(combo, &QComboBox::currentIndexChanged, this, [this, name, combo](int) {
                option_changed(name, combo->currentText().toStdString());
            });
            editor = combo;
        }
        break;
    case ScanOptionKind::Int:
    case ScanOptionKind::Fixed:
        if (!option.numbers.empty()) {
            auto* combo = new QComboBox(parent);
            for (double n : option.numbers) combo->addItem(number_text(n));
            connect(combo, &QComboBox::currentIndexChanged, this, [this, name, combo](int) {
                option_changed(name, combo->currentText().toStdString());
            });
            editor = combo;
        } else if (option.kind == ScanOptionKind::Int) {
            auto* spin = new QSpinBox(parent);
            // With keyboard tracking off, valueChanged fires when typing is finished rather than
            // for each digit, so one set is sent instead of several.
            spin->setKeyboardTracking(false);
            // With no range the box still needs bounds, so it allows plus or minus 1000000000. A
            // step of 0 (any value) keeps the default step of 1.
            spin->setRange(option.has_range ? static_cast<int>(option.min) : -1000000000,
                           option.has_range ? static_cast<int>(option.max) : 1000000000);
            if (option.has_range && option.step >= 1) spin->setSingleStep(static_cast<int>(option.step));
            connect(spin, &QSpinBox::valueChanged, this, [this, name](int value) { option_changed(name, std::to_string(value)); });
            editor = spin;
        } else {
            auto* spin = new QDoubleSpinBox(parent);
            spin->setKeyboardTracking(false);
            // Shows no decimals only when the minimum and step are whole and the step is at least
            // 1. Min 0 with step 1 gives 0 decimals; step 0.5 gives 1 decimal.
            bool whole = option.has_range && option.min == std::floor(option.min) && option.step >= 1 &&
                         option.step == std::floor(option.step);
            spin->setDecimals(whole ? 0 : 1);
            spin->setRange(option.has_range ? option.min : -1e9, option.has_range ? option.max : 1e9);
            if (option.has_range && option.step > 0) spin->setSingleStep(option.step);
            connect(spin, &QDoubleSpinBox::valueChanged, this, [this, name](double value) {
                // std::to_string gives six decimals, so 25.4 is sent as "25.400000".
                option_changed(name, std::to_string(value));
            });
            editor = spin;
        }
        break;
    // Groups get no editor; build_options shows their title as a heading instead.
    case ScanOptionKind::Group: break;
    }
    if (editor) {
        // Editors are named after the panel prefix and the option, for example
        // "qx-acquire.opt.resolution".
        editor->setObjectName(prefix_ + ".opt." + QString::fromStdString(name));
        editor->setToolTip(QString::fromStdString(option.description));
    }
    return editor;
}

// Callers hold updating_, so the widget's change signal does not send the value straight back to
// the device.
void ScanPanel::set_editor_value(QWidget* editor, const ScanOption& option)
{
    const QString value = QString::fromStdString(option.value);
    if (auto* box = qobject_cast<QCheckBox*>(editor)) box->setChecked(option.value == "1");
    else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Numbers are re-rendered through number_text before the lookup, so "300" and "300.0" both
        // find the item "300". A value not in the list leaves the current selection unchanged.
        int index = combo->findText(option.kind == ScanOptionKind::String ? value : number_text(value.toDouble()));
        if (index >= 0) combo->setCurrentIndex(index);
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) spin->setValue(value.toInt());
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor)) spin->setValue(value.toDouble());
    else if (auto* edit = qobject_cast<QLineEdit*>(editor)) edit->setText(value);
    // An editor is usable only when its option is active and settable and no scan is running;
    // busy() re-applies this through refresh_values.
    editor->setEnabled(option.active && option.settable && !scanning_);
}

// Rebuilds all editors: main options first in main_options order, then the rest in the backend's
// order with group titles as headings. updating_ stays set while building, because filling a new
// combo emits currentIndexChanged, which would otherwise send sets.
void ScanPanel::build_options()
{
    updating_ = true;
    editors_.clear();
    rows_.clear();
    while (main_form_->rowCount() > 0) main_form_->removeRow(0);
    // takeAt also returns the stretch, whose widget() is null; deleting a null pointer does
    // nothing.
    while (QLayoutItem* item = more_layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::vector<ScanOption>& options = session_->options();
    for (const MainOption& main : main_options)
        for (const ScanOption& option : options)
            if (option.name == main.name && option.count == 1 && option.kind != ScanOptionKind::Group) {
                // Only single-value, non-group options with a main name get a row here. An array
                // with such a name gets no editor anywhere, because is_main skips it below.
                QWidget* editor = make_editor(option, main_box_);
                if (!editor) continue;
                main_form_->addRow(main.label, editor);
                editors_[option.name] = editor;
            }
    for (const ScanOption& option : options) {
        if (is_main(option.name)) continue;
        if (option.kind == ScanOptionKind::Group) {
            auto* title = new QLabel("<b>" + QString::fromStdString(option.title).toHtmlEscaped() + "</b>", more_box_);
            more_layout_->addWidget(title);
            continue;
        }
        // Arrays (gamma tables and the like) keep what the device has.
        if (option.count != 1 || option.name.empty()) continue;
        QWidget* editor = make_editor(option, more_box_);
        if (!editor) continue;
        // Checkboxes and buttons carry their own title, while other kinds get a labelled row.
        // rows_ records whichever widget is to be hidden.
        if (option.kind == ScanOptionKind::Bool || option.kind == ScanOptionKind::Button) {
            more_layout_->addWidget(editor);
            rows_[option.name] = editor;
        } else {
            auto* row = new QWidget(more_box_);
            auto* row_layout = new QHBoxLayout(row);
            row_layout->setContentsMargins(0, 0, 0, 0);
            row_layout->addWidget(new QLabel(QString::fromStdString(option.title) + ":", row));
            row_layout->addWidget(editor, 1);
            more_layout_->addWidget(row);
            rows_[option.name] = row;
        }
        editors_[option.name] = editor;
    }
    more_layout_->addStretch();
    // The signature of what was just built; after_change compares against it to choose between
    // rebuilding and refreshing.
    built_structure_ = structure();
    updating_ = false;
    // Called after updating_ is cleared, because refresh_values sets its own guard.
    refresh_values();
}

void ScanPanel::refresh_values()
{
    updating_ = true;
    for (const ScanOption& option : session_->options()) {
        auto it = editors_.find(option.name);
        if (it == editors_.end()) continue;
        set_editor_value(it->second, option);
        // An option that does not apply now is hidden, with its label.
        auto row = rows_.find(option.name);
        // Editors in the More options box are hidden through their row widget.
        if (row != rows_.end()) row->second->setVisible(option.active);
        // labelForField is null for editors outside the main form, so this branch only touches
        // main options, hiding label and field together.
        if (QWidget* label = main_form_->labelForField(it->second)) {
            label->setVisible(option.active);
            it->second->setVisible(option.active);
        }
    }
    updating_ = false;
    show_area();
}

void ScanPanel::option_changed(const std::string& name, const std::string& value)
{
    // Values pushed into editors by the panel itself, and changes made with no open device, send
    // nothing.
    if (updating_ || !session_->is_open()) return;
    // Counted before posting, so ready() turns false at once and Scan is disabled until the device
    // answers.
    ++pending_sets_;
    if (on_state_changed) on_state_changed();
    ScanSession* session = session_.get();
    session->set(name, value, [this, session] {
        // An answer for a replaced session is dropped.
        if (session != session_.get()) return;
        --pending_sets_;
        after_change();
    });
}

void ScanPanel::after_change()
{
    // A changed signature, such as an option appearing or changing its constraint or activity,
    // needs new editors; otherwise values are just refreshed.
    if (structure() != built_structure_)
        build_options();
    else
        refresh_values();
    // Every change also asks for a new size estimate.
    show_estimate();
    if (on_state_changed) on_state_changed();
}

void ScanPanel::show_estimate()
{
    if (!session_->is_open()) {
        estimate_->setText("");
        return;
    }
    ScanSession* session = session_.get();
    // Estimates are counted in pending_sets_ too, so ready() waits for them.
    ++pending_sets_;
    session->estimate([this, session](bool known, const ScanFrameParams& params) {
        if (session != session_.get()) return;
        --pending_sets_;
        if (on_state_changed) on_state_changed();
        if (!known) {
            estimate_->setText("");
            return;
        }
        QString text = "About " + QString::number(params.pixels_per_line) + " x ";
        // A line count of 0 or less means the length is not known in advance.
        if (params.lines > 0) {
            // Bytes are lines times bytes per line, times 3 for formats other than Grey and Rgb.
            // 3508 lines of 7440 bytes in Rgb give 26,099,520 bytes, shown as "24.9 MB".
            double bytes = static_cast<double>(params.lines) * params.bytes_per_line *
                           (params.format == ScanFrameFormat::Grey || params.format == ScanFrameFormat::Rgb ? 1 : 3);
            text += QString::number(params.lines) + " pixels, " + QString::number(bytes / 1048576.0, 'f', 1) + " MB";
        } else {
            text += "? pixels (the length is known only once the scan ends)";
        }
        estimate_->setText(text);
    });
}

void ScanPanel::show_area()
{
    const ScanOption* left = session_->option("tl-x");
    const ScanOption* top = session_->option("tl-y");
    const ScanOption* right = session_->option("br-x");
    const ScanOption* bottom = session_->option("br-y");
    // The preview needs all four corners with range constraints; otherwise it is left as it was.
    if (!left || !top || !right || !bottom || !left->has_range || !top->has_range || !right->has_range || !bottom->has_range)
        return;
    // The whole area spans the ranges' minima to their maxima, and the marked area comes from the
    // current values. strtod reads text that is not a number as 0.
    QRectF whole(QPointF(left->min, top->min), QPointF(right->max, bottom->max));
    auto at = [](const ScanOption* option) { return std::strtod(option->value.c_str(), nullptr); };
    QRectF marked(QPointF(at(left), at(top)), QPointF(at(right), at(bottom)));
    preview_->set_area(whole, marked);
}

void ScanPanel::busy(bool scanning)
{
    scanning_ = scanning;
    // Every start or end of a scan clears cancelling_, so a later scan can be cancelled again.
    cancelling_ = false;
    devices_->setEnabled(!scanning);
    preview_button_->setEnabled(!scanning);
    // Re-applies the editors' enabled state, which depends on scanning_.
    refresh_values();
    progress_->setTextVisible(scanning);
    if (scanning) {
        progress_->setRange(0, 100);
        progress_->setValue(0);
        ticker_->start();
    } else {
        ticker_->stop();
        // Restores the determinate range in case the last tick left the 0..0 busy bar.
        progress_->setRange(0, 100);
    }
    if (on_state_changed) on_state_changed();
}

void ScanPanel::scan(bool batch, std::function<void(ScanPage&&)> page, std::function<void(const ScanOutcome&)> done)
{
    // Ignored unless ready(): a device is open, no scan runs, and no set or estimate is
    // outstanding.
    if (!ready()) return;
    busy(true);
    set_status("Scanning...");
    ScanSession* session = session_.get();
    session->remember();
    // The second argument is false here and true in start_preview, where pages go to the preview
    // instead of the caller.
    session->scan(batch, false, std::move(page), [this, session, done](const ScanOutcome& outcome) {
        if (session != session_.get()) return;
        busy(false);
        // The bar is full on success (status 0) and empty otherwise.
        progress_->setValue(outcome.status == 0 ? 100 : 0);
        if (outcome.cancelled)
            set_status("The scan was cancelled.");
        else if (!outcome.message.empty())
            set_status(QString::fromStdString(outcome.message), true);
        else
            set_status(outcome.pages > 1 ? QString::number(outcome.pages) + " pages scanned." : "Scanned.");
        // The caller's done runs after the panel has updated, and only when the session was not
        // replaced meanwhile.
        done(outcome);
    });
}

void ScanPanel::start_preview()
{
    if (!ready()) return;
    busy(true);
    set_status("Previewing...");
    ScanSession* session = session_.get();
    // Only pages from the current session reach the preview.
    session->scan(
        false, true, [this, session](ScanPage&& page) {
            if (session == session_.get()) preview_->set_page(page);
        },
        [this, session](const ScanOutcome& outcome) {
            if (session != session_.get()) return;
            busy(false);
            // A successful preview clears the status, since its message is empty. Only a non-empty
            // message from a preview that was not cancelled is shown as an error.
            set_status(outcome.cancelled ? "The preview was cancelled." : QString::fromStdString(outcome.message),
                       !outcome.cancelled && !outcome.message.empty());
        });
}

void ScanPanel::cancel()
{
    // Cancels once per scan: a second request while cancelling does nothing, and without a scan
    // there is nothing to cancel.
    if (!scanning_ || cancelling_) return;
    cancelling_ = true;
    session_->cancel();
    set_status("Cancelling...");
}

// Errors show in red, and any other text clears the style, so a later plain status loses the
// colour.
void ScanPanel::set_status(const QString& text, bool error)
{
    status_->setText(text);
    status_->setStyleSheet(error ? "color: #b00020;" : "");
}

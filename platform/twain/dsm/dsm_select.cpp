// The Select Source dialog: the sources by name, the chosen one made the default.
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/twain/dsm/dsm_internal.h"

// Adds the sources in the order given, so a row number is also the index into SOURCES, and returns
// the current row once the dialog is accepted.
int dsm_select_dialog(const std::vector<DsmSource>& sources, int initial)
{
    QDialog dialog;
    dialog.setObjectName("qx-select-source");
    dialog.setWindowTitle("Select Source");
    dialog.setModal(true);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel("Sources:", &dialog);
    layout->addWidget(label);
    auto* list = new QListWidget(&dialog);
    list->setObjectName("qx-select-source.list");
    for (const DsmSource& source : sources) {
        auto* item = new QListWidgetItem(QString::fromUtf8(source.identity.ProductName), list);
        item->setToolTip(QString::fromUtf8(source.identity.Manufacturer));
    }
    // An INITIAL outside the list falls back to the first row; an empty list leaves no row
    // current.
    if (initial >= 0 && initial < list->count()) list->setCurrentRow(initial);
    else if (list->count() > 0) list->setCurrentRow(0);
    list->setMinimumSize(280, 120);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* select = buttons->addButton("Select", QDialogButtonBox::AcceptRole);
    select->setObjectName("qx-select-source.select");
    select->setDefault(true);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName("qx-select-source.cancel");
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A double-click first makes the clicked item current, so accepting returns that row.
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    // Keeps Select enabled only while some row is current.
    QObject::connect(list, &QListWidget::currentRowChanged, select, [select](int row) { select->setEnabled(row >= 0); });
    // Cancel, Escape or closing the window all give -1; an accepted dialog with no current row
    // also gives -1.
    if (dialog.exec() != QDialog::Accepted) return -1;
    return list->currentRow();
}

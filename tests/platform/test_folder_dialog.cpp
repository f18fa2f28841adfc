// The real folder chooser, answered under the headless display by a timer that plays the user.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <string>

#include "platform/os_app.h"
#include "platform/os_folder_dialog.h"
#include "tests/support/qx_test.h"

namespace {

// Accepts (or rejects) the chooser once it is shown, after selecting FOLDER when given.
void answer_when_shown(bool accept, const QString& folder)
{
    QTimer::singleShot(50, [accept, folder] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog || !dialog->isVisible()) continue;
            // A selection made while the name field has the focus leaves the field as it was.
            if (!folder.isEmpty()) {
                if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
                dialog->selectFile(folder);
            }
            QDialog* base = dialog;  // accept() is public on the base: the file dialog's own runs
            if (accept)
                base->accept();
            else
                base->reject();
            return;
        }
        answer_when_shown(accept, folder);  // not shown yet: look again
    });
}

TEST(FolderDialog, ChoosesAndCancels)
{
    ASSERT_TRUE(os_app_start(0, nullptr));
    std::string start = qx_test::temp_dir();
    std::string other = qx_test::temp_dir();
    char out[4096] = "unchanged";

    answer_when_shown(false, QString());
    EXPECT_EQ(os_choose_folder("Pick", start.c_str(), out, sizeof out), OS_FOLDER_CANCELLED);
    EXPECT_STREQ(out, "unchanged");

    answer_when_shown(true, QString::fromStdString(other));
    EXPECT_EQ(os_choose_folder("Pick", start.c_str(), out, sizeof out), OS_FOLDER_CHOSEN);
    EXPECT_EQ(std::string(out), other);

    // A path that does not fit the caller's buffer is a failure, not a cut path.
    char tiny[4] = "abc";
    answer_when_shown(true, QString::fromStdString(other));
    EXPECT_EQ(os_choose_folder("Pick", start.c_str(), tiny, sizeof tiny), OS_FOLDER_FAILED);
    EXPECT_STREQ(tiny, "abc");
}

}  // namespace

// The save dialog every save goes through: the chosen filter's suffix on a
// name typed without one, and the replace question about that file.
#include "ui/kit/save_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace kvn {
namespace {

TEST(SaveDialog, FilterSuffixIsTheFirstPlainPattern)
{
    const struct {
        QString filter, suffix;
    } cases[] = {
        {"Kavren Preset (*.kavr)", "kavr"},
        {"Script (*.js *.txt)", "js"},
        {"Archive (*.tar.gz)", "tar.gz"},
        {"*.csv", "csv"},
        {"All files (*)", ""},
        {"Anything (*.*)", ""},
        {"Movies (*.m*)", ""},
        {"", ""},
        {"Notes (Monday) (*.txt)", "txt"},  // the patterns are in the last parentheses
    };
    for (const auto& c : cases)
        EXPECT_EQ(filterSuffix(c.filter), c.suffix) << c.filter.toStdString();
}

// Runs `act` on the dialog of that kind once it is the active modal window.
template <typename Dialog>
void whenUp(const std::function<void(Dialog*)>& act)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [poll, act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            QTimer::singleShot(10, *poll);
            return;
        }
        act(dialog);
    };
    QTimer::singleShot(10, *poll);
}

// As an operator answers: a name typed, a filter picked (-1: the one shown), Save.
void answer(const QString& name, int filter)
{
    whenUp<QFileDialog>([name, filter](QFileDialog* dialog) {
        if (filter >= 0) {
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            ASSERT_NE(types, nullptr);
            types->setCurrentIndex(filter);
            Q_EMIT types->activated(filter);
            Q_EMIT types->textActivated(types->currentText());
        }
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
}

const QString kFilters = "Kavren Preset (*.kavr);;vMix Preset (*.vmix);;All files (*)";

TEST(SaveDialog, ABareNameGetsTheChosenFiltersSuffix)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const struct {
        QString typed;
        int filter;
        QString saved, selected;
    } cases[] = {
        {"myshow", -1, "myshow.kavr", "Kavren Preset (*.kavr)"},
        {"myshow", 1, "myshow.vmix", "vMix Preset (*.vmix)"},
        {"myshow", 2, "myshow", "All files (*)"},             // no suffix to give
        {"myshow.kavrz", -1, "myshow.kavrz", "Kavren Preset (*.kavr)"},  // one of its own: as typed
    };
    for (const auto& c : cases) {
        answer(c.typed, c.filter);
        QString selected = "Kavren Preset (*.kavr)";
        const QString path = askSaveFileName(nullptr, "Save As", folder.filePath("show.kavr"), kFilters, &selected);
        EXPECT_EQ(path, folder.filePath(c.saved)) << c.typed.toStdString() << " " << c.filter;
        EXPECT_EQ(selected, c.selected);
    }
}

// The file that would be replaced is the suffixed one: its question comes,
// and No keeps the dialog up.
TEST(SaveDialog, TheReplaceQuestionIsAboutTheSuffixedFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile existing(folder.filePath("myshow.kavr"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    QString asked;
    bool cancelled = false;
    answer("myshow", -1);
    whenUp<QMessageBox>([&](QMessageBox* box) {
        asked = box->text();
        box->button(QMessageBox::No)->click();
        whenUp<QFileDialog>([&](QFileDialog* dialog) {
            cancelled = true;
            dialog->reject();
        });
    });
    EXPECT_EQ(askSaveFileName(nullptr, "Save As", folder.filePath("show.kavr"), kFilters), QString());
    EXPECT_EQ(asked, "myshow.kavr already exists.\nDo you want to replace it?");
    EXPECT_TRUE(cancelled) << "No left the dialog up";
}

}  // namespace
}  // namespace kvn

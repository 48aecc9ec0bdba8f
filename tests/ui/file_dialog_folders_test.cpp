// Where file dialogs start: the rule (never a kernel tree), and Qt's own
// dialogs under the application's watch (home instead of the working folder,
// a bare name kept, the last folder a choice came to be in).
#include "ui/kit/file_dialog_folders.h"
#include "ui/kit/layout_store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace kvn {
namespace {

TEST(FileDialogFolders, TheWorkingFolderGivesWayToTheLastFolderOrHome)
{
    const QString work = QDir::tempPath();
    const QString last = QDir::rootPath();
    const QStringList unnamed{work, "/srv/last-shown"};
    const struct {
        QString shown, lastUsed, start;
    } cases[] = {
        {work, last, last},                      // the caller named no folder
        {"/srv/last-shown", last, last},         // nor here, where Qt kept the last one
        {work, "", "/home/ann"},                 // and none was used yet
        {work, "/no/such/folder", "/home/ann"},  // the last one is gone
        {work, "/proc", "/home/ann"},            // a kernel tree, whose files never end
        {work, "/dev/shm", "/home/ann"},
        {"/srv/shows", last, "/srv/shows"},      // the caller's folder stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(fileDialogStart(c.shown, unnamed, c.lastUsed, "/home/ann"), c.start) << c.shown.toStdString();
}

// Runs `act` on the file dialog once it is up; what it saw.
struct Answer {
    QString shown;
    QStringList selected;
};
Answer answerDialog(const std::function<void(QFileDialog*)>& act, const std::function<void()>& open)
{
    Answer answer;
    std::function<void()> poll;
    poll = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            QTimer::singleShot(10, poll);
            return;
        }
        answer.shown = QDir::cleanPath(dialog->directory().absolutePath());
        answer.selected = dialog->selectedFiles();
        act(dialog);
    };
    QTimer::singleShot(10, poll);
    open();
    return answer;
}

// As an operator answers: the whole path typed into the name field, then OK.
void choose(QFileDialog* dialog, const QString& path)
{
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(path);
    QMetaObject::invokeMethod(dialog, "accept");
}

TEST(FileDialogFolders, DialogsStartAtHomeThenWhereTheLastChoiceCameToBe)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString work = root.path() + "/work", shows = root.path() + "/shows", empty = root.path() + "/empty";
    for (const QString& folder : {work, shows, empty})
        ASSERT_TRUE(QDir().mkpath(folder));
    const QString before = QDir::currentPath();
    QDir::setCurrent(work);
    layoutSettings().remove("fileDialogs");
    installFileDialogFolders(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    const QString home = QDir::cleanPath(QDir::homePath());
    const auto reject = [](QFileDialog* dialog) { dialog->reject(); };

    Answer first = answerDialog(reject, [] { QFileDialog::getOpenFileName(nullptr, "Open", QString()); });
    EXPECT_EQ(first.shown, home) << "not the working folder";
    QString saved;
    Answer named = answerDialog([&](QFileDialog* d) { choose(d, shows + "/capture.mp4"); },
                                [&] { saved = QFileDialog::getSaveFileName(nullptr, "Save As", "capture.mp4"); });
    EXPECT_EQ(named.shown, home);
    EXPECT_EQ(named.selected, QStringList{home + "/capture.mp4"}) << "the bare name kept";
    QFile file(saved);  // the caller writes what was chosen
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << saved.toStdString();
    file.close();
    EXPECT_EQ(answerDialog(reject, [] { QFileDialog::getOpenFileName(nullptr, "Open", QString()); }).shown, shows)
        << "the last folder used";

    // A save that never came to be leaves it there.
    answerDialog([&](QFileDialog* d) { choose(d, empty + "/never.json"); },
                 [] { QFileDialog::getSaveFileName(nullptr, "Export", QString()); });
    EXPECT_EQ(answerDialog(reject, [] { QFileDialog::getOpenFileName(nullptr, "Open", QString()); }).shown, shows);
    // A folder the caller names is where it starts.
    EXPECT_EQ(answerDialog(reject, [&] { QFileDialog::getOpenFileName(nullptr, "Open", empty); }).shown, empty);
    QDir::setCurrent(before);
}

}  // namespace
}  // namespace kvn

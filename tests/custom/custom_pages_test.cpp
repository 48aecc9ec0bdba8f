// The Add Input page's creator and the Custom tab over an input of the
// process-wide store: what they create, show and store.
#include "one_custom_input.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "sources/custom/custom_hub.h"
#include "sources/custom/custom_pages.h"
#include "sources/custom/custom_params.h"
#include "sources/custom/script_files.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace kvn::custom {
namespace {

TEST(CustomPage, CreatesOneCustomInput)
{
    // The page hands its creator back through maker, which reads the widgets when it is called.
    // That is why one page serves three calls below, each after a change to its boxes.
    InputPageMaker maker;
    std::unique_ptr<QWidget> page(inputPage(maker));
    auto* script = page->findChild<QComboBox*>("script");
    auto* copy = page->findChild<QCheckBox*>();
    ASSERT_TRUE(script && copy && maker);
    EXPECT_EQ(page->findChild<QComboBox*>("size")->currentData().toString(), "Half");
    script->setCurrentIndex(script->findData("example:invert.py"));
    QString message;
    std::vector<NewInput> made = maker(message);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].type, "Custom");
    EXPECT_EQ(made[0].title, "Custom - invert");
    EXPECT_EQ(made[0].source.params->get(), (Json{{"script", "example:invert.py"}, {"size", "Half"}}));

    copy->setChecked(true);
    made = maker(message);
    ASSERT_EQ(made.size(), 1u);
    const std::string copied = made[0].source.params->get()["script"];
    // The path is rebuilt from the title, whatever name the copy got: substr(9) drops the nine
    // characters of "Custom - ", so a title "Custom - invert" would give invert.py in the scripts
    // folder.
    EXPECT_EQ(QString::fromStdString(copied), scriptsFolder() + "/" + QString::fromStdString(made[0].title.substr(9)) + ".py");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(copied)));

    script->setCurrentIndex(-1);
    EXPECT_TRUE(maker(message).empty());
    EXPECT_EQ(message, "Please choose a script.");
}

// Closes the next modal window (a warning, a question) once it shows.
void answerNextModal(std::function<void(QWidget*)> answer)
{
    // Must be armed before the call that opens the window, because that call blocks; the timer
    // then fires inside the window's own event loop. Without a modal window it arms itself again,
    // so whatever answer captures by reference has to outlive the wait.
    QTimer::singleShot(50, [answer] {
        if (QWidget* modal = QApplication::activeModalWidget())
            answer(modal);
        else
            answerNextModal(answer);
    });
}

TEST(CustomPage, AFailedCopyCreatesNothing)
{
    InputPageMaker maker;
    std::unique_ptr<QWidget> page(inputPage(maker));
    page->findChild<QCheckBox*>()->setChecked(true);
    // A file where the Custom Scripts folder belongs (permissions would not stop root).
    const QString folder = scriptsFolder();
    // The folder has to go first, since a file cannot be created under a name a folder holds.
    // Opening and closing the blocker leaves an empty file there.
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString warned;
    answerNextModal([&](QWidget* modal) {
        // A message box can also hold a label for its icon, so the last label is read as the text.
        warned = modal->findChildren<QLabel*>().isEmpty() ? QString() : modal->findChildren<QLabel*>().last()->text();
        modal->close();
    });
    QString message;
    EXPECT_TRUE(maker(message).empty());
    // Frees the name again, so that later tests can have the folder.
    QFile::remove(folder);
    EXPECT_EQ(message, "The example could not be copied.");
    EXPECT_TRUE(warned.startsWith("Cannot write ")) << warned.toStdString();
}

TEST(CustomPage, AnInterpreterOfSpacesMeansAutomatic)
{
    // The packages entry stands beside python to show that only the interpreter is dropped.
    setSettingsExt(Store::instance(), "custom", Json{{"python", "/opt/python"}, {"packages", "scipy"}});
    int restarts = 0;
    const auto seen = QObject::connect(&Hub::instance(), &Hub::pythonChanged, [&] { ++restarts; });
    answerNextModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->setTextValue("   ");
        dialog->accept();
    });
    chooseInterpreter(nullptr);
    // The lambda writes to the local restarts, so the connection must not outlive this test.
    QObject::disconnect(seen);
    EXPECT_EQ(settingsExt(Store::instance(), "custom"), (Json{{"packages", "scipy"}}));
    EXPECT_EQ(restarts, 1);
    setSettingsExt(Store::instance(), "custom", nullptr);
}

class CustomTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::showOneCustomInput(key, Json{{"script", "example:solid.py"}});
        // The port is declared before the tab is built, so the row for cam is there without any
        // event processing.
        Hub::instance().update(key, [](Status& s) { s.ports = {PortDef{"cam", "video", "Camera", true}}; }, false);
        tab.reset(settingsTab(key));
    }
    void TearDown() override
    {
        // The widgets go before the Hub entry and the input they show.
        tab.reset();
        Hub::instance().forget(key);
        test::emptyShow();
    }
    // Widgets given to deleteLater stay findable until their DeferredDelete event is delivered,
    // which processEvents alone does not do at this level.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    std::string key = "tab-input";
    std::unique_ptr<QWidget> tab;
};

TEST_F(CustomTab, ShowsTheParamsAndWiresPorts)
{
    EXPECT_EQ(tab->findChild<QLineEdit*>("script")->text(), "Example: solid.py");
    EXPECT_EQ(tab->findChild<QComboBox*>("size")->currentText(), "Half (fast; recommended)");
    EXPECT_EQ(tab->findChild<QComboBox*>("rate")->currentText(), "Every frame");
    auto* box = tab->findChild<QComboBox*>("port:video:cam");
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->count(), 1);
    box->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, the signal of a user's choice, so the test emits it
    // by hand.
    Q_EMIT box->activated(1);
    const std::string chosen = box->itemData(1).toString().toStdString();
    EXPECT_EQ(customParams(key)["assign"]["video:cam"], chosen);

    // A change made elsewhere keeps the box in step, with the same widgets.
    patch(key, Json{{"assign", Json::object()}, {"size", "Quarter"}}, true);
    QCoreApplication::processEvents();
    settle();
    // Comparing pointers proves that the row was updated and not rebuilt; index 0 is the entry for
    // an unassigned port.
    EXPECT_EQ(tab->findChild<QComboBox*>("port:video:cam"), box);
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(tab->findChild<QComboBox*>("size")->currentText(), "Quarter (fastest)");
}

TEST_F(CustomTab, RemovesEveryAddedPortOfThatNameAndKind)
{
    // The first b has no kind and counts as video. Removing b of kind video therefore takes the
    // first two entries, and the audio b and cam remain.
    patch(key, Json{{"ports", Json::parse(R"([{"name":"b"},{"name":"b","kind":"video"},{"name":"b","kind":"audio"},
                                             {"name":"cam","kind":"video"}])")}}, true);
    QCoreApplication::processEvents();
    settle();
    // The declared cam wins: no row (and no Remove) for the added one.
    EXPECT_EQ(tab->findChildren<QComboBox*>("port:video:cam").size(), 1);
    removePort(key, "b", "video");
    EXPECT_EQ(customParams(key)["ports"],
              Json::parse(R"([{"name":"b","kind":"audio"},{"name":"cam","kind":"video"}])"));
}

}  // namespace
}  // namespace kvn::custom

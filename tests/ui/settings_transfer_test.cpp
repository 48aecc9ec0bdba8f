// Import, Export and Default of the Settings window through its file
// dialogs: what each takes into the edited copy and the store, the sealed
// secrets, and the warnings of files that cannot be used.
#include "model/store.h"
#include "platform/seal.h"
#include "tests/ui/modal_helpers.h"
#include "ui/settings/settings_files.h"
#include "ui/settings/settings_window.h"
#include "ui/settings/window_sections.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace kvn {
namespace {

using test::chooseFile;
using test::finishWorkers;

// ASSERT_TRUE returns from this helper alone, so a test whose file could not be created runs on
// with a failure recorded. The file is flushed and closed when QFile goes out of scope, so the
// caller can read it right after the call.
void writeText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// gtest builds a new fixture object for each test, so the store, the window and the temporary
// directory are never shared between tests. The directory is removed together with the fixture.
class SettingsTransfer : public ::testing::Test {
protected:
    SettingsTransfer()
    {
        // The long delay keeps the store's delayed settings save from falling due in the middle of
        // a test.
        store.setSettingsSaveDelay(60000);
        window = new SettingsWindow(store);
        // The fixture owns the window. With the attribute set, a close such as the one after ok()
        // would schedule a deletion as well, and the destructor could be left with a dangling
        // pointer.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
    }
    ~SettingsTransfer() override
    {
        // The window was built on the store, and members are destroyed after this body has run, so
        // the window has to go here first.
        delete window;
        test::closeToasts();
    }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    Store store;
    SettingsWindow* window;
};

TEST_F(SettingsTransfer, ExportSealsSecretsAndImportBringsTheSectionsBack)
{
    // The window was built by the fixture before this patch, so the password is set once more on
    // its edited copy below.
    store.patchSettings([](AppSettings& s) {
        s.web.password = "hunter2-secret";
        s.web.callId = "call-here";
        s.shortcuts.resize(1);
        s.shortcuts[0].fn = "Cut";
        s.activators.resize(2);
    });
    window->edited().web.password = "hunter2-secret";
    window->edited().alerts.volumeDb = -33;
    // The choice is arranged first because doExport() opens its file dialog itself.
    // finishWorkers() must then run before the file is read, as the work may still be under way
    // when doExport() returns.
    chooseFile(file("out.json"));
    window->doExport();
    finishWorkers();
    QFile exported(file("out.json"));
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray text = exported.readAll();
    // Searches the raw bytes, so the plain password may not turn up under some other key either.
    EXPECT_FALSE(text.contains("hunter2-secret"));
    const Json doc = parseJson(text.toStdString());
    EXPECT_FALSE(doc.contains("window"));
    EXPECT_TRUE(isSealedText(doc["web"]["password"].get<std::string>()));
    // -33 was set on the edited copy alone while the store still holds -20, so the number tells
    // which of the two was written.
    EXPECT_EQ(doc["alerts"]["volumeDb"], -33) << "the edited copy's sections, as OK would store them";
    EXPECT_TRUE(test::toasts().contains("Exported"));

    // Another file's call identity and shortcuts as an object are not taken.
    Json changed = doc;
    // The changed document mixes values to be taken (username, the level), values to be left
    // (callId, the object under "activators") and unknown keys, which must not stop the import.
    changed["web"]["callId"] = "from-file";
    changed["web"]["username"] = "operator";
    changed["alerts"]["volumeDb"] = -12;
    changed["activators"] = Json::object();
    changed["future"] = Json{{"unknown", 1}};
    changed["alerts"]["notYetKnown"] = true;
    writeText(file("in.json"), QByteArray::fromStdString(dumpJson(changed)));
    // Cleared so that the later match can come only from the sealed text in the file and not from
    // the value set for the export.
    window->edited().web.password.clear();
    window->edited().web.callId = "call-here";
    chooseFile(file("in.json"));
    window->doImport();
    finishWorkers();
    EXPECT_EQ(window->edited().web.password, "hunter2-secret") << "a sealed value opens";
    EXPECT_EQ(window->edited().web.username, "operator");
    EXPECT_EQ(window->edited().web.callId, "call-here");
    EXPECT_EQ(window->edited().alerts.volumeDb, -12);
    EXPECT_EQ(store.settings.alerts.volumeDb, -20) << "sections wait for OK";
    EXPECT_EQ(store.settings.shortcuts.size(), 1u) << "the exported list, stored at once";
    EXPECT_EQ(store.settings.activators.size(), 2u) << "a list that is no array is not taken";
    EXPECT_TRUE(test::toasts().contains("Settings imported. Click OK to apply."));

    writeText(file("object.json"), "{\"shortcuts\": {\"fn\": \"Cut\"}}");
    chooseFile(file("object.json"));
    window->doImport();
    finishWorkers();
    EXPECT_EQ(store.settings.shortcuts.size(), 1u) << "\"shortcuts\" as an object replaces nothing";
}

TEST_F(SettingsTransfer, ImportWarnsOfFilesItCannotUse)
{
    // One snapshot serves for the whole loop, since none of the files may change the edited copy.
    const AppSettings edited = window->edited();
    writeText(file("vanishing.json"), "{}");
    writeText(file("broken.json"), "{\"alerts\": ");
    // Valid JSON with an array at the top: it is no error, so no warning is expected, and the
    // level -1 inside it must not be taken.
    writeText(file("list.json"), "[{\"alerts\": {\"volumeDb\": -1}}]");
    const struct {
        QString path;
        const char* warningStart;  // empty: no warning
    } cases[] = {
        {file("vanishing.json"), "Unable to import file: "},
        {file("broken.json"), "Unable to import file: "},
        {file("list.json"), ""},
    };
    for (const auto& c : cases) {
        QString warning;
        // The third argument is true for vanishing.json alone. The text {} written there is valid
        // JSON, so its warning cannot be about syntax.
        chooseFile(c.path, &warning, c.path.endsWith("vanishing.json"));
        window->doImport();
        finishWorkers();
        // An empty warningStart begins with the terminating zero and takes the else branch. The
        // expected prefix is 23 characters long, so a size above 23 means that a reason follows
        // it.
        if (*c.warningStart)
            EXPECT_TRUE(warning.startsWith(QLatin1String(c.warningStart)) && warning.size() > 23)
                << c.path.toStdString() << ": " << warning.toStdString();
        else
            EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
        EXPECT_EQ(window->edited(), edited) << c.path.toStdString();
    }
    // Checked once after the loop: neither the failed imports nor the ignored list may have
    // announced a success.
    EXPECT_TRUE(test::toasts().isEmpty());
}

TEST_F(SettingsTransfer, AFormatThatThrowsChangesNothing)
{
    // The format registry is not part of the fixture, so the entry added here stays until
    // remove("cfg") at the end of the test.
    settingsFormats().add({"cfg", "Other (*.cfg)",
                           [] {
                               return SettingsFileImport{[](const QString&, AppSettings& s) -> bool {
                                   // The importer changes its argument before it throws. The
                                   // comparison with the snapshot below therefore shows that a
                                   // half-filled result is dropped.
                                   s.alerts.volumeDb = -1;
                                   throw std::runtime_error("bad header");
                               }};
                           },
                           [] {
                               return SettingsFileExport(
                                   [](const QString&, const AppSettings&) { throw std::runtime_error("disk full"); });
                           }});
    writeText(file("other.cfg"), "x");
    const AppSettings edited = window->edited();
    QString warning;
    chooseFile(file("other.cfg"), &warning);
    window->doImport();
    finishWorkers();
    EXPECT_EQ(warning, "Unable to import file: bad header");
    EXPECT_EQ(window->edited(), edited);

    // The failed import left its message here, so it is cleared to make the next check speak for
    // the export alone.
    warning.clear();
    chooseFile(file("out.json"), &warning);
    window->doExport();  // the JSON filter is chosen and the name ends in .json
    finishWorkers();
    EXPECT_TRUE(warning.isEmpty()) << warning.toStdString();
    EXPECT_TRUE(QFile::exists(file("out.json")));
    warning.clear();
    // The extension in capitals must still lead to the cfg exporter. "disk full" is thrown nowhere
    // else in this test, so the warning proves that it was reached.
    chooseFile(file("out.CFG"), &warning);
    window->doExport();
    finishWorkers();
    EXPECT_EQ(warning, "Export failed: disk full");
    settingsFormats().remove("cfg");
}

TEST_F(SettingsTransfer, ExportToAPlaceThatCannotBeWrittenSaysSo)
{
    QString warning;
    // Registered before the write because the message box is modal. The handler accepts the box
    // after reading it, or the run would stay blocked there.
    test::whenModal([&warning](QWidget* box) {
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            warning = message->text();
            message->accept();
        }
    });
    // The parent folder does not exist, so the file cannot be created. The function is called
    // directly, without a file dialog.
    writeJsonFile(file("no-such-folder/out.json"), Json::object());
    finishWorkers();
    EXPECT_TRUE(warning.startsWith("Export failed: ")) << warning.toStdString();
    EXPECT_FALSE(test::toasts().contains("Exported"));
}

TEST_F(SettingsTransfer, DefaultResetsTheSectionsAndKeepsTheRest)
{
    store.patchSettings([](AppSettings& s) {
        s.shortcuts.resize(3);
        s.streaming.selectedProfile = 0;
        s.web.callId = "call-kept";
    });
    window->edited().alerts.volume = true;
    window->edited().alerts.volumeDb = -6;
    window->edited().web.callId = "call-kept";
    // Three slots are fewer than the page's eight, so the reset has to bring back a full list and
    // not just default values in the slots present.
    window->edited().outputs.slots.resize(3);
    const AppSettings stored = store.settings;
    // resetTabs() asks before it resets, so the answer has to be waiting when it is called.
    test::whenModal([](QWidget* modal) { test::press(modal, "Yes"); });
    window->resetTabs();
    EXPECT_FALSE(window->edited().alerts.volume);
    EXPECT_EQ(window->edited().alerts.volumeDb, -20);
    EXPECT_EQ(window->edited().alerts.volumeSeconds, 5);
    EXPECT_EQ(window->edited().outputs.slots.size(), 8u);
    EXPECT_EQ(window->edited().external.outputs.size(), 4u);
    EXPECT_EQ(window->edited().web.callId, "call-kept");
    EXPECT_EQ(store.settings, stored) << "nothing is stored before OK";
    // ok() stores what the window changed. The three shortcuts were not changed by it and so
    // outlive the reset.
    window->ok();
    EXPECT_EQ(store.settings.shortcuts.size(), 3u);
    EXPECT_FALSE(store.settings.alerts.volume);
}

}  // namespace
}  // namespace kvn

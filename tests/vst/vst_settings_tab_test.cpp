// The "VST Plugins" page over the program's plug-in manager: its status
// wording, the folder list following the settings at once and the table
// following scans only.
#include "audio/vst/plugin_manager.h"
#include "audio/vst/vst_settings_tab.h"
#include "model/store.h"
#include "support/test_env.h"
#include "vst_test_support.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace kvn {

namespace {
// Finds the status label by its wording, since it has no name to look for. The first match wins,
// and without one the empty text fails every comparison below.
QString statusOf(QWidget& page)
{
    for (QLabel* label : page.findChildren<QLabel*>())
        if (label->text().endsWith("plugins") || label->text().endsWith("plugin") || label->text() == "Scanning…")
            return label->text();
    return {};
}
}  // namespace

TEST(VstSettingsTab, FoldersAtOnceTheTableAfterTheScan)
{
    // The page works on the program's single manager and store, so plug-ins left there by another
    // test in the same process would change the first count.
    vst::PluginManager& manager = vst::PluginManager::instance();
    // The page has no parent that would delete it, so the test owns it.
    std::unique_ptr<QWidget> page(createVstTab());
    EXPECT_EQ(statusOf(*page), "0 plugins");
    auto* table = page->findChild<QTableWidget*>();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->columnCount(), 5);
    EXPECT_EQ(table->horizontalHeaderItem(3)->text(), "Version");

    const QString folder = test::freshFolder("declared");
    QFile::link(QString::fromStdString(vst::test::bundle("KvnGainInfo")), folder + "/KvnGainInfo.vst3");
    Store::instance().patchSettings([&](AppSettings& s) { s.vst.folders = {folder.toStdString()}; });
    auto* folders = page->findChild<QListWidget*>();
    // Checked without waiting: the list follows within the patch itself.
    ASSERT_EQ(folders->count(), 1);
    EXPECT_EQ(folders->item(0)->text(), folder);
    EXPECT_EQ(table->rowCount(), 0) << "not before a scan";

    QPushButton* rescan = nullptr;
    for (QPushButton* button : page->findChildren<QPushButton*>())
        if (button->text() == "Rescan")
            rescan = button;
    ASSERT_TRUE(rescan);
    // click() runs its handler before it returns, so the scanning state can be seen here; the wait
    // below lets the scan finish.
    rescan->click();
    EXPECT_EQ(statusOf(*page), "Scanning…");
    EXPECT_FALSE(rescan->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&manager] { return !manager.isScanning(); }, 30000));
    EXPECT_EQ(statusOf(*page), "1 plugin");
    EXPECT_TRUE(rescan->isEnabled());
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->text(), "KvnGainInfo");
    // The tooltip shows the path of the link in the user's folder, not the bundle it leads to.
    EXPECT_EQ(table->item(0, 4)->toolTip(), folder + "/KvnGainInfo.vst3");
}

}  // namespace kvn

/*
 * Builds the settings page that edits the VST3 folder list and shows what the last module scan
 * found. createVstTab lays out the widgets and wires them, and refresh fills them from the manager
 * and its store. The buttons do not change the lists themselves: they patch the settings or start
 * a scan, and the manager's scan signals and the store's settingsChanged lead back to refresh.
 * Every connection has the page widget as its context, so Qt drops them all when the page is
 * destroyed.
 */
#include "audio/vst/vst_settings_tab.h"

#include "audio/vst/module_search.h"
#include "audio/vst/plugin_manager.h"

#include "model/app_settings.h"
#include "model/store.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kvn {

namespace {

using vst::PluginManager;

// Pointers only, without ownership: the widgets belong to the page's widget tree. That makes the
// struct cheap to copy into the update lambda, but such a copy sees only the pointers that were
// set before it was made.
struct VstPage {
    QListWidget* folders = nullptr;
    QTableWidget* table = nullptr;
    QListWidget* failed = nullptr;
    QLabel* status = nullptr;
    QPushButton* rescan = nullptr;
};

QLabel* heading(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-weight:600;"));
    return label;
}

// Word wrap is off in the table, so a long path is cut at the column's edge; the tooltip still
// shows it in full. The table takes ownership of the item in setItem.
QTableWidgetItem* cell(const std::string& text)
{
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setToolTip(item->text());
    return item;
}

// Rebuilds everything from the current state, so it can run after any signal and in any order.
// Clearing the folder list also drops its selection, so the user has to pick a row again before
// the next Remove.
void refresh(const VstPage& page, const PluginManager& manager)
{
    page.folders->clear();
    for (const std::string& folder : manager.store().settings.vst.folders)
        page.folders->addItem(QString::fromStdString(folder));

    const std::vector<vst::PluginClass> plugins = manager.plugins();
    // No clear is needed: a smaller row count deletes the surplus items, and setItem deletes the
    // item it replaces.
    page.table->setRowCount(int(plugins.size()));
    for (int row = 0; row < int(plugins.size()); ++row) {
        const vst::PluginClass& p = plugins[std::size_t(row)];
        // Same order as the header labels in pluginTable; a column added there needs its text here
        // and a higher loop limit.
        const std::string texts[] = {p.name, p.vendor, p.category, p.version, p.path};
        for (int column = 0; column < 5; ++column)
            page.table->setItem(row, column, cell(texts[column]));
    }

    page.failed->clear();
    // The two-string form of arg fills both places in one pass, so a path that itself contains
    // "%2" is shown unchanged.
    for (const vst::FailedModule& f : manager.failedModules())
        page.failed->addItem(QStringLiteral("%1 — %2").arg(QString::fromStdString(f.path), QString::fromStdString(f.error)));

    const int count = page.table->rowCount();
    // The plural ending depends on the count: 0 gives "0 plugins", 1 gives "1 plugin".
    page.status->setText(manager.isScanning() ? QStringLiteral("Scanning…")
                                              : QStringLiteral("%1 plugin%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s")));
    page.rescan->setEnabled(!manager.isScanning());
}

QTableWidget* pluginTable()
{
    auto* table = new QTableWidget(0, 5);
    table->setHorizontalHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Vendor"), QStringLiteral("Category"), QStringLiteral("Version"),
         QStringLiteral("File")});
    table->setWordWrap(false);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->horizontalHeader()->setStretchLastSection(true);
    // Four widths for five columns: the last one, the file path, stretches over the rest.
    const int widths[] = {180, 140, 120, 70};
    for (int column = 0; column < 4; ++column)
        table->setColumnWidth(column, widths[column]);
    return table;
}

}  // namespace

QWidget* createVstTab()
{
    PluginManager& manager = PluginManager::instance();
    Store& store = manager.store();
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(6);

    VstPage page;
    layout->addWidget(heading(QStringLiteral("Plugin Folders")));
    auto* note = new QLabel(
        QStringLiteral("VST3 plugins are found in the standard locations of the operating system and in the folders below."));
    note->setStyleSheet(QStringLiteral("color:#6B6B6B;"));
    note->setWordWrap(true);
    layout->addWidget(note);
    page.folders = new QListWidget;
    page.folders->setFixedHeight(90);
    layout->addWidget(page.folders);

    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add Folder"));
    auto* remove = new QPushButton(QStringLiteral("Remove"));
    page.rescan = new QPushButton(QStringLiteral("Rescan"));
    page.status = new QLabel;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addSpacing(12);
    buttons->addWidget(page.rescan);
    buttons->addWidget(page.status);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    layout->addWidget(heading(QStringLiteral("Installed Plugins")));
    page.table = pluginTable();
    layout->addWidget(page.table, 1);
    layout->addWidget(heading(QStringLiteral("Failed Modules")));
    page.failed = new QListWidget;
    page.failed->setFixedHeight(70);
    layout->addWidget(page.failed);

    // Takes the page by value because the local struct is gone when this function returns. It has
    // to stay below the creation of the last widget, or the copy would hold a null pointer.
    const auto update = [page, &manager] { refresh(page, manager); };
    QObject::connect(&manager, &PluginManager::scanStarted, widget, update);
    QObject::connect(&manager, &PluginManager::scanFinished, widget, update);
    QObject::connect(&store, &Store::settingsChanged, widget, update);
    QObject::connect(add, &QPushButton::clicked, widget, [widget, &store] {
        const QString folder = QFileDialog::getExistingDirectory(widget, QStringLiteral("VST3 Plugin Folder"), QString(),
                                                                 QFileDialog::ShowDirsOnly);
        // A cancelled dialog returns an empty string.
        if (folder.isEmpty())
            return;
        store.patchSettings([&](AppSettings& settings) { vst::addPluginFolder(folder.toStdString(), settings); });
    });
    QObject::connect(remove, &QPushButton::clicked, widget, [list = page.folders, &store] {
        const int row = list->currentRow();
        // A row can be current without being selected, for instance when the list has merely
        // received the focus; Remove then does nothing.
        if (row < 0 || !list->currentItem() || !list->currentItem()->isSelected())
            return;
        store.patchSettings([row](AppSettings& settings) {
            std::vector<std::string>& folders = settings.vst.folders;
            // The list row doubles as the index into the settings, since refresh adds the folders
            // in that order. The bound is checked against the vector being edited, not against the
            // list.
            if (row < int(folders.size()))
                folders.erase(folders.begin() + row);
        });
    });
    QObject::connect(page.rescan, &QPushButton::clicked, widget, [&manager] { manager.scan(true); });
    // The signals report later changes only, so the first fill is done by hand.
    refresh(page, manager);
    return widget;
}

}  // namespace kvn

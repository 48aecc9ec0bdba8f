/*
 * Runs the Settings window around two copies of the settings: opened_, as they were at the start,
 * and edited_, which the pages change. OK hands both to applyWindowChanges to update the store;
 * Cancel leaves edited_ unused. Refreshers carry edited_ back into the controls after a change
 * from elsewhere. Black and white levels are the exception: they can change in the store while the
 * window is open, so they are saved at the start and put back unless OK was pressed. While the
 * window exists, other code reaches edited_ through settingsEditTarget.
 */
#include "ui/settings/settings_window.h"

#include "app/settings_tabs.h"
#include "model/folders.h"
#include "model/store.h"
#include "ui/settings/settings_pages.h"
#include "ui/settings/window_sections.h"
#include "ui/windows/message_boxes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

#include <optional>

namespace kvn {

namespace {

// The owner lets a window that is deleted late see that the target already belongs to a newer one.
struct OwnedEditTarget {
    const SettingsWindow* owner = nullptr;
    SettingsEditTarget target;
};

std::optional<OwnedEditTarget>& editTarget()
{
    static std::optional<OwnedEditTarget> current;
    return current;
}

// Pairs of black and white level, matched to their records by position alone.
template <class Record>
std::vector<std::pair<int, int>> levelsOf(const std::vector<Record>& list)
{
    std::vector<std::pair<int, int>> pairs;
    for (const Record& entry : list)
        pairs.emplace_back(entry.blackLevel, entry.whiteLevel);
    return pairs;
}

template <class Record>
void putLevelsBack(std::vector<Record>& list, const std::vector<std::pair<int, int>>& saved)
{
    // Stops at the shorter list: with three pairs saved and two records left, two are restored;
    // records added since keep their levels.
    for (std::size_t i = 0; i < saved.size() && i < list.size(); ++i) {
        list[i].blackLevel = saved[i].first;
        list[i].whiteLevel = saved[i].second;
    }
}

// External outputs that stream or render take their size and rate from
// where they get their picture.
void followPictureSources(AppSettings& edited, const StreamingProfile* profile)
{
    // Streaming is tested first, so an output set to follow both takes the profile's size, such as
    // "1280x720" for width 1280 and height 720. Without a profile the size stays, but the frame
    // rate still follows the display. Outputs that follow neither keep both values.
    for (ExternalOutput& out : edited.external.outputs) {
        if (out.videoStreaming && out.useStreaming) {
            if (profile)
                out.size = std::to_string(profile->quality.width) + "x" + std::to_string(profile->quality.height);
        } else if (out.renderer && out.useDisplay) {
            out.size = edited.display.outputSize;
        } else {
            continue;
        }
        out.frameRate = edited.display.frameRate;
    }
}

}  // namespace

SettingsWindow::SettingsWindow(Store& store)
    : TabbedWindow(QStringLiteral("Settings"), 940, 640, nullptr, true, true), store_(store), edited_(store.settings)
{
    normaliseSettings(edited_, documentsFolder().toStdString());
    // Copied after normalising, so that corrections made by normaliseSettings are in both copies
    // and do not look like the operator's changes.
    opened_ = edited_;
    savedFullscreenLevels_ = levelsOf(store.settings.display.fullscreen);
    savedExternalLevels_ = levelsOf(store.settings.external.outputs);
    savedOutputLevels_ = levelsOf(store.settings.outputs.slots);
    levelsTouched() = false;
    // finished follows both OK and Cancel; revertLevels tells them apart by accepted_.
    connect(this, &QDialog::finished, this, [this] { revertLevels(); });
    editTarget() = OwnedEditTarget{this, {&edited_, [this] { refreshAll(); }}};
    setTabColumnWidth(210);

    for (const SettingsPage& each : settingsPages())
        page(each.title, [this, build = each.build] { return build(*this); }, each.icon);

    importButton_ = addButton(QStringLiteral("Import"), false, true);
    QPushButton* exportButton = addButton(QStringLiteral("Export"), false, true);
    QPushButton* defaultButton = addButton(QStringLiteral("Default"), false, true);
    showAdvancedBox_ = new QCheckBox(QStringLiteral("Show Advanced Settings"), footer);
    showAdvancedBox_->setObjectName(QStringLiteral("showAdvanced"));
    showAdvancedBox_->setStyleSheet(QStringLiteral("color:#D8DADD;margin-right:14px;"));
    footerLayout->addWidget(showAdvancedBox_);
    QPushButton* okButton = addButton(QStringLiteral("OK"), true, false);
    QPushButton* cancelButton = addButton(QStringLiteral("Cancel"), false, false);
    connect(importButton_, &QPushButton::clicked, this, [this] { doImport(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { doExport(); });
    connect(defaultButton, &QPushButton::clicked, this, [this] { resetTabs(); });
    connect(okButton, &QPushButton::clicked, this, [this] { ok(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(showAdvancedBox_, &QCheckBox::toggled, this, [this](bool checked) { onShowAdvanced(checked); });
    addRefresher([this] {
        // Without the block, setChecked would run onShowAdvanced and ask its question on a mere
        // refresh.
        const QSignalBlocker block(showAdvancedBox_);
        showAdvancedBox_->setChecked(edited_.showAdvanced);
    });
    setSizeGripEnabled(true);
    refreshAll();
}

SettingsWindow::~SettingsWindow()
{
    // A new window may have put its own target here before this one was deleted; clearing that
    // would cut callers off from the open window.
    if (editTarget() && editTarget()->owner == this)
        editTarget().reset();
    // Covers a window destroyed without finishing; after a normal close it does nothing.
    revertLevels();
}

void SettingsWindow::page(const QString& title, std::function<QWidget*()> build, const QString& icon)
{
    addLazyPage(title, std::move(build), icon, [this] { refreshAll(); });
}

void SettingsWindow::addRefresher(std::function<void()> refresher)
{
    refreshers_.push_back(std::move(refresher));
}

void SettingsWindow::refreshAll()
{
    // By index: a refresher may build more of the page and add refreshers.
    for (std::size_t i = 0; i < refreshers_.size(); ++i)
        refreshers_[i]();
}

void SettingsWindow::onShowAdvanced(bool checked)
{
    // Only turning the box on asks. A refusal unticks it with signals blocked and leaves edited_
    // as it was.
    if (checked &&
        !confirmQuestion(QStringLiteral("Advanced settings should not be changed unless instructed by support, do you "
                                        "wish to continue?"),
                         QStringLiteral("Kavren Advanced Settings"))) {
        const QSignalBlocker block(showAdvancedBox_);
        showAdvancedBox_->setChecked(false);
        return;
    }
    edited_.showAdvanced = checked;
    refreshAll();
}

void SettingsWindow::ok()
{
    // Done before the snapshot, so that the derived sizes and rates are stored too.
    followPictureSources(edited_, selectedStreamingProfile(store_.settings.streaming));
    const AppSettings snapshot = edited_;
    store_.patchSettings([&](AppSettings& stored) { applyWindowChanges(stored, opened_, snapshot); });
    // Module tabs apply after the store has the window's changes.
    for (const SettingsTab& tab : settingsTabRegistry())
        if (tab.apply)
            tab.apply();
    // Must precede accept(), which emits finished and so runs revertLevels at once; set later, the
    // levels just accepted would be put back.
    accepted_ = true;
    accept();
}

void SettingsWindow::revertLevels()
{
    // Once, when the window finishes: the touched flag is the open window's,
    // and a window deleted later would put back its levels over the next one's.
    if (levelsReverted_)
        return;
    levelsReverted_ = true;
    if (!accepted_ && levelsTouched())
        store_.patchSettings([this](AppSettings& stored) {
            putLevelsBack(stored.display.fullscreen, savedFullscreenLevels_);
            putLevelsBack(stored.external.outputs, savedExternalLevels_);
            putLevelsBack(stored.outputs.slots, savedOutputLevels_);
        });
    // Cleared after OK as well, so the next window starts untouched.
    levelsTouched() = false;
}

// The pointer holds only while that window's target is set, so fetch it for each use and do not
// keep it.
const SettingsEditTarget* settingsEditTarget()
{
    return editTarget() ? &editTarget()->target : nullptr;
}

// With a target open, the write lands in the edited copy and waits for OK, and the pages are
// refreshed to show it. Otherwise it goes straight to the store.
void editTargetOrStore(Store& store, const std::function<void(AppSettings&)>& write)
{
    const SettingsEditTarget* open = settingsEditTarget();
    if (!open) {
        store.patchSettings(write);
        return;
    }
    write(*open->settings);
    if (open->refreshAll)
        open->refreshAll();
}

// One flag for the whole program: true means that levels in the store have changed since the
// window opened and that closing without OK must restore them.
bool& levelsTouched()
{
    static bool touched = false;
    return touched;
}

}  // namespace kvn

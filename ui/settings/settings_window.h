#pragma once
// The Settings window: one tab per group of machine settings, each page
// built the first time its tab shows, every page editing the window's own
// copy of the settings (the edited copy). OK stores what the window changed
// in its sections (ui/settings/window_sections.h) with one settings patch,
// then runs the apply of every module tab; Cancel drops the copy. Black and
// white levels act on the stored settings at once and are put back when the
// window closes without OK.
//
// Pages are built from the binders below: each makes one control, bound to
// one field of the edited copy through an accessor, writes the field when
// the operator changes the control, then runs every refresher (refreshAll),
// so rules over the copy (showIf, enable) follow at once on every built
// page. A refresher sets its control with its signals blocked, so refreshing
// never writes back. GUI thread only.
#include "model/app_settings.h"
#include "ui/settings/levels_ui.h"
#include "ui/windows/window.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabBar;
class QVBoxLayout;

namespace kvn {

class FreshCombo;
class Store;
struct SettingsFormat;

template <class T>
using SettingsField = std::function<T&(AppSettings&)>;
using SettingsRule = std::function<bool(const AppSettings&)>;
using SettingsOptions = std::function<std::vector<std::pair<QString, QString>>()>;  // (value, label)

class SettingsWindow : public TabbedWindow {
    Q_OBJECT
public:
    // Copies `store`'s settings; the built-in pages, the module tabs of
    // settingsTabRegistry(), then Alerts and About.
    explicit SettingsWindow(Store& store);
    ~SettingsWindow() override;

    AppSettings& edited() { return edited_; }
    Store& store() { return store_; }

    // A lazily built tab whose build is followed by refreshAll.
    void page(const QString& title, std::function<QWidget*()> build, const QString& icon);
    void addRefresher(std::function<void()> refresher);
    void refreshAll();

    // The footer's actions.
    void ok();
    // Import and Export read and write the file on a worker: Import's button
    // stays disabled until the file has been taken in, and a file read after
    // the window closed is dropped.
    void doImport();
    void doExport();
    void resetTabs();
    // Puts the levels of the displays, external outputs and output slots
    // back as they were at opening, when levels were changed live and OK was
    // not pressed. Runs when the window finishes and again when destroyed.
    void revertLevels();

    // ---- Binders: each returns its new control without a parent. ----
    QCheckBox* chk(const QString& label, SettingsField<bool> field);
    QPushButton* tog(SettingsField<bool> field, const QString& toolTip, const QString& fixedLabel, int width);
    // A field not among the items shows as a new first item.
    QComboBox* cmb(const QStringList& items, SettingsField<std::string> field, int width);
    // A field not among the numbers shows as a new last item.
    QComboBox* cmbInt(const std::vector<int>& items, SettingsField<int> field, int width);
    // Options asked for again each time the list opens; a field not among
    // them shows as a last item reading the value + `missingSuffix`.
    // `onChange` (old, new) runs before a changed value is written.
    FreshCombo* cmbData(SettingsOptions options, SettingsField<std::string> field, int width,
                        std::function<void(const std::string&, const std::string&)> onChange,
                        const QString& missingSuffix);
    QSpinBox* spin(int minimum, int maximum, SettingsField<int> field, int width);
    QDoubleSpinBox* dspin(double minimum, double maximum, double step, int decimals, SettingsField<double> field,
                          int width);
    // Left alone by refreshes while it has the keyboard focus.
    QLineEdit* line(SettingsField<std::string> field, int width, bool password, const QString& placeholder);
    // A colour "#RRGGBB" chosen in the colour dialog.
    QPushButton* swatch(SettingsField<std::string> field);
    // Rules: `widget` shown (enabled) while `rule` holds for the edited copy.
    void showIf(QWidget* widget, SettingsRule rule);
    void enable(QWidget* widget, SettingsRule rule);
    // Tabs choosing one of several like groups: the chosen index goes to
    // `index`, then refreshAll (groups follow through showIf rules).
    QTabBar* subTabs(const QStringList& titles, std::shared_ptr<int> index);
    // The black and white levels of the record `live` finds (in the edited
    // copy, and at once in the stored settings).
    QWidget* levels(LevelAccess live, const std::string& featureId, int labelWidth, const QString& subject);

    // ---- Pages of this window ----
    QWidget* buildDisplay();
    QWidget* buildOutputs();
    QWidget* buildOptions();
    QWidget* buildPerformance();
    QWidget* buildDecoders();
    QWidget* buildRecording();
    QWidget* buildExternal();
    QWidget* buildAudio();
    QWidget* buildAudioOutputs();
    QWidget* buildWeb();
    QWidget* buildTally();
    QWidget* buildShortcuts();
    QWidget* buildActivators();
    QWidget* buildScripting();
    QWidget* buildAlerts();
    QWidget* buildAbout();

private:
    QWidget* fullscreenBox(std::shared_ptr<int> index);
    void addMultiViewSection(QVBoxLayout* layout);
    QVBoxLayout* externalGroup(std::shared_ptr<int> index, bool ExternalOutput::*main, const QString& title,
                               bool ExternalOutput::*shared, const QString& sharedLabel,
                               std::function<QString()> sharedSize);
    void onShowAdvanced(bool checked);
    void importSettingsFormat(const QString& path, const SettingsFormat& format);
    void importJson(const QString& path);
    // A settings format's import as read into `working`. GUI thread.
    void takeImported(const AppSettings& working, const std::vector<std::string>& left);
    void tellImported(const std::vector<std::string>& left);
    // A JSON import as read into `working`: its sections, and at once the
    // live lists named in `lists` ("shortcuts", "activators", "scripts").
    void takeJsonImport(const AppSettings& working, const std::vector<std::string>& lists,
                        const std::vector<std::string>& left);

    using LevelPairs = std::vector<std::pair<int, int>>;

    Store& store_;
    AppSettings edited_;
    AppSettings opened_;  // the edited copy as it was at opening: OK stores only the difference
    std::vector<std::function<void()>> refreshers_;
    QCheckBox* showAdvancedBox_ = nullptr;
    QPushButton* importButton_ = nullptr;
    bool accepted_ = false;
    bool levelsReverted_ = false;
    LevelPairs savedFullscreenLevels_;
    LevelPairs savedExternalLevels_;
    LevelPairs savedOutputLevels_;
};

// The open Settings window's edited copy and its refreshAll, for the dialogs
// that edit it while the window is open; null when no Settings window exists.
struct SettingsEditTarget {
    AppSettings* settings = nullptr;
    std::function<void()> refreshAll;
};
const SettingsEditTarget* settingsEditTarget();
// What a dialog's OK writes: into the open window's copy, which then
// refreshes, else into `store`'s settings with one patch.
void editTargetOrStore(Store& store, const std::function<void(AppSettings&)>& write);

// Set by every level change written live into the stored settings; cleared
// when a Settings window opens and whenever revertLevels has run.
bool& levelsTouched();

}  // namespace kvn

// The Options page: language, start-up, the network upload monitor,
// confirmations and other user-interface choices, the transition panel,
// QuickPlay and Fade To Black timing, controllers. The new-feature marker
// box is a preference of this user, written at once and not part of the
// edited copy.
#include "model/option_tables.h"
#include "ui/kit/new_features.h"
#include "ui/kit/settings_widgets.h"
#include "ui/settings/page_controls.h"
#include "ui/settings/settings_values.h"
#include "ui/settings/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kvn {

namespace {

constexpr int kOptionsLabelWidth = 175;

// Holds a character outside Latin-1, so it has to be turned into a QString with fromUtf8. Three
// transition boxes share it as their tooltip.
const char* const kTransitionTip =
    "Default for new inputs: each input has its own Auto Play / Restart / Pause (Input Settings \u25B8 General)";

}  // namespace

// Builds the page from the top down, binding nearly all controls through small accessors that
// return a reference into whichever settings they are given. The order of the calls is the order
// on screen, so moving a block moves its controls.
QWidget* SettingsWindow::buildOptions()
{
    const auto [page, layout] = pageFrame();
    // Makes a bound check box and adds it to the page under a name that spells the setting's path,
    // such as options.startSrt. The box is returned, so a call can go on to set a tooltip or a
    // condition.
    const auto box = [this, layout](const QString& label, const char* name, SettingsField<bool> field) {
        return addNamed(layout, chk(label, std::move(field)), name);
    };

    QHBoxLayout* language = settingsRow(layout, QStringLiteral("Language"), kOptionsLabelWidth);
    QComboBox* languageBox =
        cmb(optionRows(languages), [](AppSettings& s) -> std::string& { return s.options.language; }, 160);
    languageBox->setObjectName(QStringLiteral("options.language"));
    language->addWidget(languageBox);
    QLabel* untranslated = greyNote(QStringLiteral("Перевод интерфейса пока не готов: он остаётся на английском."));
    untranslated->setObjectName(QStringLiteral("languageNote"));
    language->addWidget(untranslated, 1);
    // The note says that the interface stays in English for now, so it shows for any language
    // other than the exact text "English". Renaming that row in the languages table would make the
    // note appear for English as well.
    showIf(untranslated, [](const AppSettings& s) { return s.options.language != "English"; });

    addSection(layout, QStringLiteral("Startup"));
    box(QStringLiteral("Start in Advanced mode"), "options.startAdvanced",
        [](AppSettings& s) -> bool& { return s.options.startAdvanced; });
    box(QStringLiteral("Start Fullscreen display"), "options.startFullscreen",
        [](AppSettings& s) -> bool& { return s.options.startFullscreen; });
    box(QStringLiteral("Start Maximised"), "options.startMaximised",
        [](AppSettings& s) -> bool& { return s.options.startMaximised; });
    box(QStringLiteral("Start External Output"), "options.startExternal",
        [](AppSettings& s) -> bool& { return s.options.startExternal; });
    box(QStringLiteral("Start SRT Output"), "options.startSrt",
        [](AppSettings& s) -> bool& { return s.options.startSrt; });

    addSection(layout, QStringLiteral("Network Test"));
    QHBoxLayout* monitor = settingsRow(layout, QStringLiteral("Monitor"), kOptionsLabelWidth);
    // This label runs on into the spin box and the word after it, as in "every", 5, "minutes". The
    // three widgets have to stay in this order to read as one sentence.
    QCheckBox* netMonitor = chk(QStringLiteral("Network Monitor in the status bar, every"),
                                [](AppSettings& s) -> bool& { return s.options.netMonitor; });
    netMonitor->setObjectName(QStringLiteral("options.netMonitor"));
    netMonitor->setToolTip(QStringLiteral("A short upload test every few minutes; the status bar shows the upload "
                                          "(green: it carries the stream with headroom). Off by default"));
    monitor->addWidget(netMonitor);
    // The interval is a whole number of minutes from 1 to 240, so four hours at most; zero cannot
    // be entered.
    QSpinBox* minutes = spin(1, 240, [](AppSettings& s) -> int& { return s.options.netMonitorMinutes; }, 60);
    minutes->setObjectName(QStringLiteral("options.netMonitorMinutes"));
    monitor->addWidget(minutes);
    monitor->addWidget(greyNote(QStringLiteral("minutes")));
    monitor->addStretch(1);
    QHBoxLayout* server = settingsRow(layout, QStringLiteral("Server"), kOptionsLabelWidth);
    // The two built-in names are offered as choices, and the same string field takes a typed
    // address, so code that reads netTestServer must be ready for either.
    QComboBox* serverBox = cmb({QStringLiteral("Yandex"), QStringLiteral("Cloudflare")},
                               [](AppSettings& s) -> std::string& { return s.options.netTestServer; }, 160);
    serverBox->setObjectName(QStringLiteral("options.netTestServer"));
    serverBox->setEditable(true);
    // An editable combo box by default adds the typed text to its list on Enter. NoInsert keeps
    // the list at the two built-in names.
    serverBox->setInsertPolicy(QComboBox::NoInsert);
    serverBox->setToolTip(QStringLiteral("Yandex: the Internetometer's servers in Russia. Cloudflare: "
                                         "speed.cloudflare.com. Or the address of a server with the same /__down and "
                                         "/__up"));
    // A typed address counts once confirmed with Enter.
    connect(serverBox->lineEdit(), &QLineEdit::returnPressed, serverBox, [this, serverBox] {
        // The text goes into edited_ exactly as typed, and refreshAll then brings the controls in
        // line with it. Text that was not confirmed does not pass through here.
        edited_.options.netTestServer = serverBox->currentText().toStdString();
        refreshAll();
    });
    server->addWidget(serverBox);
    server->addWidget(greyNote(QStringLiteral("the other built-in server is tried when this one does not answer")));
    server->addStretch(1);

    addSection(layout, QStringLiteral("User Interface"));
    box(QStringLiteral("Remember Window Position"), "options.rememberWindow",
        [](AppSettings& s) -> bool& { return s.options.rememberWindow; });
    // Made directly and not with chk, because chk binds a box to a field of the settings and this
    // choice lives outside them.
    auto* markers = new QCheckBox(
        QStringLiteral("Mark new features with a yellow dot (it goes when the pointer rests on them, or after 30 days)"));
    markers->setObjectName(QStringLiteral("newFeatureMarkers"));
    // The box says "mark" while the preference says "off", so the value is negated both ways. It
    // is set before the connect; the other way round, showing the present state could already
    // write the preference.
    markers->setChecked(!newFeaturesOff());
    // Ticking calls setNewFeaturesOff(false), clearing calls setNewFeaturesOff(true). Nothing here
    // goes through edited_, so dropping the edited copy does not undo it.
    connect(markers, &QCheckBox::toggled, markers, [](bool checked) { setNewFeaturesOff(!checked); });
    layout->addWidget(markers);
    // One flag covers the buttons of all four kinds; they cannot be set apart here.
    box(QStringLiteral("Display confirmation for Record, External, Stream and MultiCorder buttons"),
        "options.confirmOutputs", [](AppSettings& s) -> bool& { return s.options.confirmOutputs; });
    box(QStringLiteral("Display confirmation for Input Close button"), "options.confirmInputClose",
        [](AppSettings& s) -> bool& { return s.options.confirmInputClose; });
    box(QStringLiteral("Display confirmation when closing Kavren"), "options.confirmExit",
        [](AppSettings& s) -> bool& { return s.options.confirmExit; });
    box(QStringLiteral("Show video controls under Output"), "options.videoControlsUnderOutput",
        [](AppSettings& s) -> bool& { return s.options.videoControlsUnderOutput; })
        ->setToolTip(QStringLiteral("Restart, Play / Pause and seeking of the Output input under the Output window. "
                                    "Off: only its position and remaining time"));
    const QString transitionTip = QString::fromUtf8(kTransitionTip);
    box(QStringLiteral("Automatically Play Output Input with Transition"), "options.autoPlayWithTransition",
        [](AppSettings& s) -> bool& { return s.options.autoPlayWithTransition; })
        ->setToolTip(transitionTip);
    box(QStringLiteral("Automatically Restart Output Input with Transition"), "options.autoRestartWithTransition",
        [](AppSettings& s) -> bool& { return s.options.autoRestartWithTransition; })
        ->setToolTip(transitionTip);
    box(QStringLiteral("Automatically Pause Preview Input after Transition"), "options.autoPauseAfterTransition",
        [](AppSettings& s) -> bool& { return s.options.autoPauseAfterTransition; })
        ->setToolTip(transitionTip);

    addSection(layout, QStringLiteral("Transition Display"));
    auto* panel = new QHBoxLayout;
    panel->setSpacing(12);
    // One row per box: the label, the object name and a pointer to the flag inside
    // TransitionDisplay. Another flag needs just one more row, since the loop below does the
    // binding.
    const struct {
        const char* label;
        const char* name;
        bool TransitionDisplay::*flag;
    } panelBoxes[] = {
        {"Show Panel", "transitionDisplay.visible", &TransitionDisplay::visible},
        {"QuickPlay", "transitionDisplay.quickPlay", &TransitionDisplay::quickPlay},
        {"Transitions 2-4", "transitionDisplay.transitions24", &TransitionDisplay::transitions24},
        {"FTB", "transitionDisplay.ftb", &TransitionDisplay::ftb},
        {"Overlay", "transitionDisplay.overlay", &TransitionDisplay::overlay},
        {"T-Bar", "transitionDisplay.tbar", &TransitionDisplay::tbar},
        {"Production Clocks", "transitionDisplay.productionClocks", &TransitionDisplay::productionClocks},
    };
    for (const auto& entry : panelBoxes) {
        // The flag pointer is copied into the lambda. The table is local to this method and gone
        // once the page is built, while the accessor is still used afterwards, so capturing the
        // loop's entry by reference would leave it dangling.
        QCheckBox* check = chk(QString::fromLatin1(entry.label), [flag = entry.flag](AppSettings& s) -> bool& {
            return s.options.transitionDisplay.*flag;
        });
        check->setObjectName(QString::fromLatin1(entry.name));
        panel->addWidget(check);
    }
    panel->addStretch(1);
    layout->addLayout(panel);
    QHBoxLayout* position = settingsRow(layout, QStringLiteral("Panel Position"), kOptionsLabelWidth);
    // The position is kept as text, so rewording a choice here would leave settings already saved
    // with the old words without a match.
    QComboBox* positionBox = cmb({QStringLiteral("Centre"), QStringLiteral("Bottom Left"),
                                  QStringLiteral("Bottom Centre"), QStringLiteral("Bottom Right")},
                                 [](AppSettings& s) -> std::string& { return s.options.transitionDisplay.position; },
                                 140);
    positionBox->setObjectName(QStringLiteral("transitionDisplay.position"));
    position->addWidget(positionBox);
    position->addWidget(greyNote(QStringLiteral("Bottom: the transition buttons in a row under Preview and Output, "
                                                "which move together; Fullscreen goes next to Pause Inputs")));
    position->addStretch(1);

    addSection(layout, QStringLiteral("Transitions"));
    QHBoxLayout* quickPlay = settingsRow(layout, QStringLiteral("QuickPlay Transition"), kOptionsLabelWidth);
    QComboBox* effect = cmb(optionRows(transitionEffects),
                            [](AppSettings& s) -> std::string& { return s.options.quickPlayTransition; }, 140);
    effect->setObjectName(QStringLiteral("options.quickPlayTransition"));
    quickPlay->addWidget(effect);
    quickPlay->addWidget(greyNote(QStringLiteral("Duration")));
    // The duration is a double, yet the box steps by 50 without decimals, from 0 to 60000
    // milliseconds, which is one minute. Zero is allowed, so code that uses the duration has to
    // handle an instant transition.
    QDoubleSpinBox* quickPlayDuration =
        dspin(0, 60000, 50, 0, [](AppSettings& s) -> double& { return s.options.quickPlayDuration; }, 70);
    quickPlayDuration->setObjectName(QStringLiteral("options.quickPlayDuration"));
    quickPlay->addWidget(quickPlayDuration);
    quickPlay->addWidget(greyNote(QStringLiteral("Milliseconds")));
    quickPlay->addStretch(1);
    QHBoxLayout* ftb = settingsRow(layout, QStringLiteral("Fade To Black Duration"), kOptionsLabelWidth);
    // Same range and step as the QuickPlay duration, but a field of its own; changing one leaves
    // the other alone.
    QDoubleSpinBox* ftbDuration =
        dspin(0, 60000, 50, 0, [](AppSettings& s) -> double& { return s.options.ftbDuration; }, 70);
    ftbDuration->setObjectName(QStringLiteral("options.ftbDuration"));
    ftb->addWidget(ftbDuration);
    ftb->addWidget(greyNote(QStringLiteral("Milliseconds")));
    ftb->addStretch(1);
    // This switch is separate from the "QuickPlay" box of the transition panel above, which sets
    // transitionDisplay.quickPlay. Neither enables nor disables the other on this page.
    box(QStringLiteral("Activate QuickPlay by clicking Preview Window"), "options.quickPlayOnPreviewClick",
        [](AppSettings& s) -> bool& { return s.options.quickPlayOnPreviewClick; });
    box(QStringLiteral("Enable Sony VISCA over IP with NDI"), "options.viscaOverNdi",
        [](AppSettings& s) -> bool& { return s.options.viscaOverNdi; });
    box(QStringLiteral("Enable Triggers on T-Bar"), "options.triggersOnTbar",
        [](AppSettings& s) -> bool& { return s.options.triggersOnTbar; });

    addSection(layout, QStringLiteral("Controllers"));
    box(QStringLiteral("Kavren Control Surface Enabled"), "options.controlSurface",
        [](AppSettings& s) -> bool& { return s.options.controlSurface; });
    box(QStringLiteral("Controller Plug And Play Enabled"), "options.controllerPnP",
        [](AppSettings& s) -> bool& { return s.options.controllerPnP; });
    box(QStringLiteral("Save Data Sources in Global Settings"), "options.dataSourcesGlobal",
        [](AppSettings& s) -> bool& { return s.options.dataSourcesGlobal; });
    QCheckBox* instances = box(QStringLiteral("Enable Multiple Instances"), "options.multipleInstances",
                               [](AppSettings& s) -> bool& { return s.options.multipleInstances; });
    instances->setToolTip(QStringLiteral("Off: starting Kavren again (or opening a preset from Finder / Explorer) "
                                         "switches to the running Kavren. Takes effect at the next start."));
    // showAdvanced belongs to the settings as a whole and not to their options, and no control on
    // this page changes it. With it off, the box cannot be ticked or cleared.
    enable(instances, [](const AppSettings& s) { return s.showAdvanced; });
    // The stretch takes the spare height, so the rows keep together at the top instead of
    // spreading over a tall window.
    layout->addStretch(1);
    return page;
}

}  // namespace kvn

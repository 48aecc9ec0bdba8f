// The Performance page: capture latency, GPU alerts, the monitors' display
// method and, among the advanced settings, the clock adjustment, output
// pixel format, preview skipping, priority and YUV range conversion. The
// Windows / DirectX options of the other vendor's file are shown fixed.
#include "ui/kit/settings_widgets.h"
#include "ui/settings/page_controls.h"
#include "ui/settings/settings_values.h"
#include "ui/settings/settings_window.h"
#include "ui/windows/message_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kvn {

namespace {

// The clock note further down has a left margin of 183 pixels written into its style sheet, just
// past this label width. Change the two together or the note no longer lines up with the fields.
constexpr int kPerformanceLabelWidth = 175;

// One reason shared by several fixed options; options that are fixed for another reason pass their
// own text to shownFixed.
const char* const kDirectXTip = "A Windows / DirectX option of vMix: Kavren renders with OpenGL and does not use it";

QString adapterHelp()
{
    return QStringLiteral(
        "Kavren renders on the graphics adapter selected by the operating system for the application.\n\n"
        "Windows: Settings \u25B8 System \u25B8 Display \u25B8 Graphics, add Kavren and choose \"High "
        "performance\".\n"
        "macOS: the discrete GPU is used automatically on supported systems.\n"
        "Linux: use the PRIME / DRI_PRIME environment of your distribution.\n\n"
        "A dedicated graphics card with 2 GB or more memory is recommended for HD production.");
}

}  // namespace

// Controls come in two kinds: those the user may change, most of them named after their settings
// field, and those wrapped in shownFixed, which display the stored value but are disabled. Both
// helpers return the widget with its own type, so they can be nested directly inside addWidget. To
// make a fixed option editable, drop the wrapper and give the control a name.
QWidget* SettingsWindow::buildPerformance()
{
    const auto [page, layout] = pageFrame();
    const QString directX = QString::fromUtf8(kDirectXTip);

    QHBoxLayout* adapter = settingsRow(layout, QStringLiteral("Graphics Adapter"), kPerformanceLabelWidth);
    // The adapter name is read once, while the page is built; this field is not bound to a
    // setting. It is read-only rather than disabled, so the name can still be selected and copied.
    auto* inUse = new QLineEdit(QStringLiteral("In Use: ") + graphicsAdapterName());
    inUse->setObjectName(QStringLiteral("adapterInUse"));
    inUse->setReadOnly(true);
    inUse->setFixedWidth(360);
    inUse->setStyleSheet(QStringLiteral("background:#F3F3F3;"));
    adapter->addWidget(inUse);
    auto* help = new QPushButton(QStringLiteral("?"));
    help->setObjectName(QStringLiteral("adapterHelp"));
    help->setFixedWidth(24);
    // The help text is put together only when the button is clicked. Using the button as the
    // context object ends the connection along with it.
    connect(help, &QPushButton::clicked, help,
            [] { showWarning(adapterHelp(), QStringLiteral("Graphics Adapter")); });
    adapter->addWidget(help);
    adapter->addStretch(1);

    addSection(layout, QString());
    // The object name repeats the path of the settings field. Tests and the harness look controls
    // up by that string, so renaming it breaks them even though the page looks the same.
    layout->addWidget(named(
        chk(QStringLiteral("Low Latency Capture"), [](AppSettings& s) -> bool& { return s.performance.lowLatencyCapture; }),
        "performance.lowLatencyCapture"));
    // The box and its note share a line of their own, with a stretch to hold them left. Only the
    // box goes through shownFixed, so the blue note keeps its normal look beside the greyed
    // option.
    auto* highInput = new QHBoxLayout;
    highInput->addWidget(shownFixed(chk(QStringLiteral("High Input Performance Mode"),
                                   [](AppSettings& s) -> bool& { return s.performance.highInputPerformance; }),
                               directX));
    auto* memoryNote = new QLabel(QStringLiteral("For graphics cards with 3GB+ memory only"));
    memoryNote->setStyleSheet(QStringLiteral("color:#0063B1;"));
    highInput->addWidget(memoryNote);
    highInput->addStretch(1);
    layout->addLayout(highInput);
    layout->addWidget(shownFixed(chk(QStringLiteral("Show preview thumbnails when browsing Network sources"),
                                [](AppSettings& s) -> bool& { return s.performance.ndiThumbnails; }),
                            QStringLiteral("The NDI / OMT source lists of Kavren show names only")));
    // Shown so that a stored value stays visible; the tooltip says what the user can do by hand
    // instead.
    layout->addWidget(shownFixed(
        chk(QStringLiteral("Disable Windows Update when Kavren is running"),
            [](AppSettings& s) -> bool& { return s.performance.disableUpdates; }),
        QStringLiteral("Kavren does not change Windows Update (pause updates in Windows Settings before a show)")));
    // Kept in a variable because it needs an explanatory tooltip as well as a name, and named sets
    // only the name.
    QCheckBox* gpuAlerts =
        chk(QStringLiteral("Show GPU / CPU alerts"), [](AppSettings& s) -> bool& { return s.performance.gpuAlerts; });
    gpuAlerts->setToolTip(QStringLiteral(
        "Alert on the UI and MultiView when rendering takes longer than a frame or the CPU stays above 90 %"));
    layout->addWidget(named(gpuAlerts, "performance.gpuAlerts"));
    QHBoxLayout* method = settingsRow(layout, QStringLiteral("Display Method"), kPerformanceLabelWidth);
    // The field behind this box is a string, not a position in the list, so treat the wording of
    // the entries as more than a caption when changing it.
    QComboBox* methodBox = cmb({QStringLiteral("Auto"), QStringLiteral("LowLatency"), QStringLiteral("Smooth"),
                                QStringLiteral("Legacy")},
                               [](AppSettings& s) -> std::string& { return s.performance.displayMethod; }, 140);
    methodBox->setToolTip(QStringLiteral("Preview / Output monitors: Smooth waits for the display refresh (no "
                                         "tearing), the others draw at once. Takes effect at the next start."));
    method->addWidget(named(methodBox, "performance.displayMethod"));
    method->addStretch(1);

    // All advanced controls live in one container widget, so a single visibility rule at the end
    // covers them. A new advanced control must go into its columns, not into the page layout, or
    // it stays visible all the time.
    auto* advanced = new QWidget;
    advanced->setObjectName(QStringLiteral("performance.advanced"));
    auto* advancedLayout = new QVBoxLayout(advanced);
    // A nested layout brings margins of its own; without zeroing them these rows would sit
    // indented against the ones above.
    advancedLayout->setContentsMargins(0, 0, 0, 0);
    addSection(advancedLayout, QStringLiteral("Advanced"));
    auto* columns = new QHBoxLayout;
    columns->setSpacing(24);
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    // With stretch 1 against 0, the left column takes the extra width and the right one keeps the
    // width its boxes ask for.
    columns->addLayout(left, 1);
    columns->addLayout(right, 0);
    advancedLayout->addLayout(columns);

    QHBoxLayout* clock = settingsRow(left, QStringLiteral("Clock Adjustment"), kPerformanceLabelWidth);
    // The unit is milliseconds per hour and the sign follows the note below: plus for a slow
    // clock, minus for a fast one. An hour has 3,600,000 ms, so a value of 36 corresponds to 10
    // parts per million.
    clock->addWidget(named(
        dspin(-100000, 100000, 1, 0, [](AppSettings& s) -> double& { return s.performance.clockAdjustment; }, 70),
        "performance.clockAdjustment"));
    clock->addWidget(greyNote(QStringLiteral("milliseconds per hour")));
    clock->addStretch(1);
    auto* clockNote = new QLabel(QStringLiteral("(+ for slow clock, - for fast clock)"));
    clockNote->setWordWrap(true);
    clockNote->setStyleSheet(QStringLiteral("color:#6B6B6B;font-style:italic;margin-left:183px;"));
    left->addWidget(clockNote);
    // The second row with this title. The one at the top reports the adapter in use, while this
    // one is bound to the stored choice and fixed, since the choice has no effect here.
    QHBoxLayout* adapterChoice = settingsRow(left, QStringLiteral("Graphics Adapter"), kPerformanceLabelWidth);
    adapterChoice->addWidget(shownFixed(cmb({QStringLiteral("Default"), graphicsAdapterName()},
                                       [](AppSettings& s) -> std::string& { return s.performance.graphicsAdapter; },
                                       220),
                                   QStringLiteral("The operating system picks the graphics adapter for Kavren (see ? "
                                                  "above)")));
    adapterChoice->addStretch(1);
    QHBoxLayout* format = settingsRow(left, QStringLiteral("Output Format"), kPerformanceLabelWidth);
    format->addWidget(named(cmb({QStringLiteral("RGB32"), QStringLiteral("ARGB32"), QStringLiteral("YUY2"),
                                 QStringLiteral("UYVY")},
                                [](AppSettings& s) -> std::string& { return s.performance.outputFormat; }, 120),
                            "performance.outputFormat"));
    format->addStretch(1);
    QHBoxLayout* renderer = settingsRow(left, QStringLiteral("Video Renderer"), kPerformanceLabelWidth);
    renderer->addWidget(shownFixed(cmb({QStringLiteral("VMR9"), QStringLiteral("EVR")},
                                  [](AppSettings& s) -> std::string& { return s.performance.videoRenderer; }, 120),
                              QStringLiteral("DirectShow renderers are not used by Kavren")));
    renderer->addStretch(1);
    // The setting is a number, hence cmbInt instead of cmb; the list offers just these five
    // values, not a free range.
    QHBoxLayout* skip = settingsRow(left, QStringLiteral("Preview Skip"), kPerformanceLabelWidth);
    skip->addWidget(named(cmbInt({0, 1, 2, 5, 10}, [](AppSettings& s) -> int& { return s.performance.previewSkip; },
                                 120),
                          "performance.previewSkip"));
    skip->addStretch(1);
    QHBoxLayout* priority = settingsRow(left, QStringLiteral("Application Priority"), kPerformanceLabelWidth);
    priority->addWidget(named(cmb({QStringLiteral("Normal"), QStringLiteral("Idle"), QStringLiteral("High"),
                                   QStringLiteral("BelowNormal"), QStringLiteral("AboveNormal")},
                                  [](AppSettings& s) -> std::string& { return s.performance.priority; }, 120),
                              "performance.priority"));
    priority->addStretch(1);
    // In the narrow range, luma black sits at 16 and white at 235. Stretching it to the full range
    // maps 16 to 0 and 235 to 255, so a mid grey of 126 becomes (126 - 16) x 255 / 219, about 128.
    left->addWidget(named(chk(QStringLiteral("Automatically convert 16-235 to 0-255 for YUV inputs"),
                              [](AppSettings& s) -> bool& { return s.performance.convertYuvRange; }),
                          "performance.convertYuvRange"));
    left->addWidget(shownFixed(chk(QStringLiteral("Disable Effects on Input Previews"),
                              [](AppSettings& s) -> bool& { return s.performance.disableEffectsOnPreviews; }),
                          QStringLiteral("Kavren renders each input once: its previews show the same picture as the "
                                         "output")));
    // Separate from Display Method above: that one concerns the Preview and Output monitors and
    // needs a restart, this one the full-screen outputs and counts from the next time one is
    // opened.
    QCheckBox* sync = chk(QStringLiteral("Synchronize Output with Refresh Rate"),
                          [](AppSettings& s) -> bool& { return s.performance.syncRefresh; });
    sync->setToolTip(QStringLiteral("Fullscreen outputs wait for the display refresh (no tearing). Applies when a "
                                    "Fullscreen output is opened."));
    left->addWidget(named(sync, "performance.syncRefresh"));
    left->addWidget(shownFixed(chk(QStringLiteral("Lock GT Surfaces"), [](AppSettings& s) -> bool& { return s.performance.lockGt; }),
                          directX));
    left->addWidget(shownFixed(chk(QStringLiteral("High Output Performance Mode"),
                              [](AppSettings& s) -> bool& { return s.performance.highOutputPerformance; }),
                          directX));
    // Fixed for a reason of its own, so it does not use the shared DirectX text.
    left->addWidget(shownFixed(chk(QStringLiteral("NDI Faulty encoder isolation mode"),
                              [](AppSettings& s) -> bool& { return s.performance.ndiIsolation; }),
                          QStringLiteral("Kavren decodes NDI in the NDI runtime of each input already")));

    // A plain heading for the right column; it is not tied to a setting and does not change.
    auto* active = new QLabel(QStringLiteral("Active"));
    active->setStyleSheet(QStringLiteral("color:#0B7A0B;font-weight:600;"));
    right->addWidget(active);
    right->addWidget(shownFixed(chk(QStringLiteral("Enable FlipEx on Fullscreen"),
                               [](AppSettings& s) -> bool& { return s.performance.flipFullscreen; }),
                           directX));
    right->addWidget(shownFixed(chk(QStringLiteral("Enable FlipEx on Previews"),
                               [](AppSettings& s) -> bool& { return s.performance.flipPreviews; }),
                           directX));
    right->addWidget(
        shownFixed(chk(QStringLiteral("Memory Lock"), [](AppSettings& s) -> bool& { return s.performance.memoryLock; }),
              directX));
    right->addWidget(shownFixed(chk(QStringLiteral("Enable Optimus Graphics compatibility"),
                               [](AppSettings& s) -> bool& { return s.performance.optimus; }),
                           directX));
    // The right column is shorter than the left; the stretch keeps its boxes at the top instead of
    // spreading them over the full height.
    right->addStretch(1);
    // The condition reads only showAdvanced and changes no setting, so values edited in the
    // advanced part are not reset by this rule when it is hidden.
    showIf(advanced, [](const AppSettings& s) { return s.showAdvanced; });
    layout->addWidget(advanced);
    layout->addStretch(1);
    return page;
}

}  // namespace kvn

// The Outputs / NDI / OMT / SRT page: what the four full-screen outputs and
// the eight numbered outputs show, their overlays and network senders, the
// inputs and audio outputs published on the network, and the layouts of the
// two MultiViews. One output's details and a MultiView's positions are
// edited in the dialogs the page opens by name.
#include "model/output_settings.h"
#include "model/store.h"
#include "render/multiview_layouts.h"
#include "ui/kit/settings_widgets.h"
#include "ui/main/window_glue.h"
#include "ui/settings/fresh_combo.h"
#include "ui/settings/output_widgets.h"
#include "ui/settings/settings_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace kvn {

namespace {

// Row 0 of the grid holds the headings, the full-screen rows take 1 to 4 and the numbered outputs
// 5 to 12. Both counts also run as indices into the stored arrays, so neither may exceed the
// number of entries the settings hold.
constexpr int kFullscreenRows = 4;
constexpr int kOutputRows = 8;
// Headings and toggles share this width and a spacing of 4, which is what keeps NDI, OMT and SRT
// centred over their buttons.
constexpr int kToggleWidth = 34;

QLabel* headerLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color:#6B6B6B;font-size:10px;"));
    return label;
}

// What the numbered output also feeds.
QString outputDescription(int slot)
{
    // The slot is 0-based: 0 gives the record and stream text, 1 to 3 give "External 2" to
    // "External 4", and 4 to 7 give an empty note.
    if (slot == 0)
        return QStringLiteral("Record / Stream / External");
    if (slot < 4)
        return QStringLiteral("External %1").arg(slot + 1);
    return {};
}

}  // namespace

// Most controls receive an accessor that returns a reference to one field of the AppSettings it is
// handed, so a single lambda serves for both reading and writing. The click handlers here change
// edited_ and then call refreshAll, and the registered refreshers repaint from edited_, so a
// handler never restyles its own button.
QWidget* SettingsWindow::buildOutputs()
{
    const auto [page, layout] = pageFrame();
    // A function rather than a ready list: every call reads the inputs the store holds at that
    // moment, not those present when the page was built.
    const auto sources = [this] { return outputSourceItems(store_.state.inputs); };
    // overlaysButton is not given the window itself, so it gets these two callables instead: one
    // to register its own repaint, one to refresh the controls after a change.
    const auto addRefresherFn = [this](std::function<void()> refresher) { addRefresher(std::move(refresher)); };
    const auto refresh = [this] { refreshAll(); };

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    // The description column takes the spare width, so the columns before it stay close together
    // when the window grows.
    grid->setColumnStretch(5, 1);
    grid->addWidget(headerLabel(QStringLiteral("Source")), 0, 2);
    // The three names share grid column 3 as a nested row, in the same way as the toggles below
    // them. The closing stretch in both rows pushes them left, so they line up.
    auto* networkHeader = new QHBoxLayout;
    networkHeader->setSpacing(4);
    for (const char* name : {"NDI", "OMT", "SRT"}) {
        QLabel* label = headerLabel(QString::fromLatin1(name));
        label->setFixedWidth(kToggleWidth);
        label->setAlignment(Qt::AlignCenter);
        networkHeader->addWidget(label);
    }
    networkHeader->addStretch(1);
    grid->addLayout(networkHeader, 0, 3);
    grid->addWidget(headerLabel(QStringLiteral("Overlays")), 0, 4);
    grid->addWidget(headerLabel(QStringLiteral("Description")), 0, 5);

    for (int i = 0; i < kFullscreenRows; ++i) {
        const int row = 1 + i;
        // The index is captured by value because the controls call this long after the loop
        // variable is gone. The explicit reference return type lets a caller write into the array
        // entry.
        const auto entry = [i](AppSettings& s) -> FullscreenSettings& { return s.display.fullscreen[std::size_t(i)]; };
        grid->addWidget(numberBadge(i + 1), row, 0);
        grid->addWidget(new QLabel(QStringLiteral("Fullscreen")), row, 1);
        FreshCombo* source = cmbData(sources, [entry](AppSettings& s) -> std::string& { return entry(s).source; },
                                     132, {}, QStringLiteral(" (no such input)"));
        source->setObjectName(QStringLiteral("fullscreenSource%1").arg(i + 1));
        grid->addWidget(source, row, 2);
        // This accessor takes no argument and goes straight to edited_. Its return type must stay
        // spelled out: a deduced one would drop the reference, and edits would land in a copy of
        // the overlay list.
        grid->addWidget(overlaysButton([this, entry]() -> std::vector<bool>& { return entry(edited_).overlays; },
                                       refresh, addRefresherFn),
                        row, 4);
        grid->addWidget(greyNote(QStringLiteral("Display %1").arg(i + 1)), row, 5);
    }
    for (int n = 0; n < kOutputRows; ++n) {
        const int row = 1 + kFullscreenRows + n;
        const auto slot = [n](AppSettings& s) -> OutputSlot& { return s.outputs.slots[std::size_t(n)]; };
        grid->addWidget(numberBadge(n + 1), row, 0);
        grid->addWidget(new QLabel(QStringLiteral("Output")), row, 1);
        FreshCombo* source = cmbData(sources, [slot](AppSettings& s) -> std::string& { return slot(s).source; }, 132,
                                     {}, QStringLiteral(" (no such input)"));
        source->setObjectName(QStringLiteral("outputSource%1").arg(n + 1));
        grid->addWidget(source, row, 2);

        auto* network = new QHBoxLayout;
        network->setSpacing(4);
        network->addWidget(tog([slot](AppSettings& s) -> bool& { return slot(s).ndi; }, QStringLiteral("NDI"),
                               QString(), kToggleWidth));
        network->addWidget(tog([slot](AppSettings& s) -> bool& { return slot(s).omt; }, QStringLiteral("OMT"),
                               QString(), kToggleWidth));
        // SRT is wired by hand because tog binds one bool, while this button stands for two: the
        // slot's own flag and the one inside its SRT settings.
        QPushButton* srt = toggleButton(QString(), kToggleWidth);
        srt->setToolTip(QStringLiteral("SRT"));
        srt->setObjectName(QStringLiteral("outputSrt%1").arg(n + 1));
        connect(srt, &QPushButton::clicked, srt, [this, slot] {
            OutputSlot& entry = slot(edited_);
            // Either flag counts as on, and a click writes the same value to both. If only
            // srtSettings.enabled is set, the button shows on and the first click clears both; the
            // next click sets both.
            const bool on = !(entry.srt || entry.srtSettings.enabled);
            entry.srt = on;
            entry.srtSettings.enabled = on;
            refreshAll();
        });
        // Uses the same "either flag" test as the click handler, so what the button shows and what
        // a click does cannot drift apart.
        addRefresher([this, slot, srt] {
            const OutputSlot& entry = slot(edited_);
            setToggleLook(srt, entry.srt || entry.srtSettings.enabled);
        });
        network->addWidget(srt);
        QPushButton* gear = gearButton(QStringLiteral("Output Settings"));
        gear->setObjectName(QStringLiteral("outputSettings%1").arg(n + 1));
        // The function name carries the 0-based slot while the object name is 1-based: the gear
        // named outputSettings1 runs "outputSettings:0".
        connect(gear, &QPushButton::clicked, gear,
                [n] { runFunctionOrNotice(QStringLiteral("outputSettings:%1").arg(n)); });
        network->addWidget(gear);
        network->addStretch(1);
        grid->addLayout(network, row, 3);
        grid->addWidget(overlaysButton([this, slot]() -> std::vector<bool>& { return slot(edited_).overlays; },
                                       refresh, addRefresherFn),
                        row, 4);
        grid->addWidget(greyNote(outputDescription(n)), row, 5);
    }
    layout->addLayout(grid);

    layout->addSpacing(10);
    layout->addWidget(bannerHeading(QStringLiteral("Additional Outputs")));
    auto* more = new QGridLayout;
    more->setHorizontalSpacing(8);
    more->setColumnMinimumWidth(0, 200);
    more->setColumnStretch(5, 1);
    // Each row pairs a caption with pointers to the two OutputsSettings flags its toggles edit. A
    // further row needs an entry here and a higher limit in the loop below.
    const std::pair<const char*, std::pair<bool OutputsSettings::*, bool OutputsSettings::*>> published[] = {
        {"Cameras / Calls / Audio Inputs", {&OutputsSettings::cameraNdi, &OutputsSettings::cameraOmt}},
        {"Audio Outputs", {&OutputsSettings::audioNdi, &OutputsSettings::audioOmt}},
    };
    for (int row = 0; row < 2; ++row) {
        const auto& [label, members] = published[row];
        more->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
        more->addWidget(new QLabel(QStringLiteral("NDI")), row, 1);
        // The member pointer is copied into the lambda because the table is a local of this
        // function, while the toggle goes on using the accessor after the page is built.
        more->addWidget(tog([m = members.first](AppSettings& s) -> bool& { return s.outputs.*m; }, QString(),
                            QString(), kToggleWidth),
                        row, 2);
        more->addWidget(new QLabel(QStringLiteral("OMT")), row, 3);
        more->addWidget(tog([m = members.second](AppSettings& s) -> bool& { return s.outputs.*m; }, QString(),
                            QString(), kToggleWidth),
                        row, 4);
    }
    layout->addLayout(more);

    layout->addSpacing(10);
    layout->addWidget(bannerHeading(QStringLiteral("MultiView Layout")));
    addMultiViewSection(layout);
    layout->addStretch(1);
    return page;
}

// One set of controls serves both MultiViews. The accessor looks up the tab index each time it is
// called, so the buttons, the toggle and the note refer to whichever view the index names then.
void SettingsWindow::addMultiViewSection(QVBoxLayout* layout)
{
    // Shared ownership keeps the index alive for the tab strip and the lambdas after this function
    // returns; a reference to a plain local would dangle.
    auto index = std::make_shared<int>(0);
    const auto view = [index](AppSettings& s) -> MultiViewConfig& { return s.outputs.multiView[std::size_t(*index)]; };
    auto* tabsRow = hbox();
    tabsRow->addWidget(subTabs({QStringLiteral("MultiView 1"), QStringLiteral("MultiView 2")}, index));
    tabsRow->addStretch(1);
    layout->addLayout(tabsRow);

    auto* buttonsRow = hbox();
    buttonsRow->setSpacing(4);
    std::vector<QPushButton*> buttons;
    const std::vector<MultiviewLayout>& table = multiviewLayouts();
    for (int k = 0; k < int(table.size()); ++k) {
        auto* button = new QPushButton;
        button->setFixedSize(66, 41);
        // The 58 x 33 icon leaves 4 pixels on every side of the 66 x 41 button, room for the
        // border that marks the chosen layout.
        button->setIcon(QIcon(layoutThumbnail(k, 58)));
        button->setIconSize(QSize(58, 33));
        button->setToolTip(QString::fromStdString(table[std::size_t(k)].name));
        button->setStyleSheet(layoutButtonStyle(false, 41));
        // The preset is stored as a position in the layout table, so reordering that table changes
        // what existing settings mean.
        connect(button, &QPushButton::clicked, button, [this, view, k] {
            view(edited_).preset = k;
            refreshAll();
        });
        buttonsRow->addWidget(button);
        buttons.push_back(button);
    }
    // Still bound to the stored flag, so the button can show its value although it is disabled.
    QPushButton* legacy = tog([view](AppSettings& s) -> bool& { return view(s).legacy; }, QString(),
                              QStringLiteral("Legacy"), 58);
    legacy->setEnabled(false);
    legacy->setToolTip(QStringLiteral(
        "vMix keeps its old MultiView renderer for older graphics cards; Kavren has a single renderer"));
    buttonsRow->addWidget(legacy);
    buttonsRow->addStretch(1);
    layout->addLayout(buttonsRow);

    QLabel* note = greyNote(QString());
    note->setObjectName(QStringLiteral("multiViewLayoutName"));
    layout->addWidget(note);
    auto* customise = new QPushButton(QStringLiteral("Customise Layout"));
    customise->setFixedSize(300, 24);
    // The index is read at the click, not when the page is built: with MultiView 2 selected the
    // name is "customiseLayout:1".
    connect(customise, &QPushButton::clicked, customise,
            [index] { runFunctionOrNotice(QStringLiteral("customiseLayout:%1").arg(*index)); });
    layout->addWidget(customise);

    // The button pointers are copied into the refresher, since the local vector ends with this
    // function.
    addRefresher([this, view, buttons, note] {
        const int preset = view(edited_).preset;
        for (int k = 0; k < int(buttons.size()); ++k) {
            // Setting a style sheet makes Qt polish the widget again, so only buttons whose look
            // really changes are touched; a preset change normally affects two.
            const QString sheet = layoutButtonStyle(k == preset, 41);
            if (buttons[std::size_t(k)]->styleSheet() != sheet)
                buttons[std::size_t(k)]->setStyleSheet(sheet);
        }
        // The preset is clamped first because it indexes the table here; the highlight above
        // merely compares numbers and needs no clamping.
        note->setText(QString::fromStdString(multiviewLayouts()[std::size_t(clampedLayout(preset))].name));
    });
}

}  // namespace kvn

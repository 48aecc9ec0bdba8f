// The Display page: theme and tally colours, the production's frame rate,
// size and aspect, where each of the four full-screen outputs appears, and
// the size of the input cards. What a full-screen output shows is chosen on
// the Outputs page.
#include "model/option_tables.h"
#include "model/output_settings.h"
#include "model/video_formats.h"
#include "ui/kit/settings_widgets.h"
#include "ui/settings/fresh_combo.h"
#include "ui/settings/levels_ui.h"
#include "ui/settings/screen_choice.h"
#include "ui/settings/settings_values.h"
#include "ui/settings/settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

namespace kvn {

namespace {

constexpr int kDisplayLabelWidth = 175;
constexpr int kDisplayComboWidth = 190;

}  // namespace

QWidget* SettingsWindow::buildDisplay()
{
    const auto [page, layout] = pageFrame();
    // Adds one labelled combo whose choices come from an option table; the field is taken by value
    // and moved into cmb.
    const auto comboRow = [this, layout](const QString& label, OptionTable table, SettingsField<std::string> field) {
        QHBoxLayout* row = settingsRow(layout, label, kDisplayLabelWidth);
        row->addWidget(cmb(optionRows(table), std::move(field), kDisplayComboWidth));
        row->addStretch(1);
    };

    addSection(layout, QString());
    comboRow(QStringLiteral("Theme"), themeNames, [](AppSettings& s) -> std::string& { return s.display.theme; });
    QHBoxLayout* preview = settingsRow(layout, QStringLiteral("Preview Colour"), kDisplayLabelWidth);
    preview->addWidget(swatch([](AppSettings& s) -> std::string& { return s.display.previewColour; }));
    preview->addStretch(1);
    QHBoxLayout* output = settingsRow(layout, QStringLiteral("Output Colour"), kDisplayLabelWidth);
    output->addWidget(swatch([](AppSettings& s) -> std::string& { return s.display.outputColour; }));
    output->addStretch(1);

    addSection(layout, QString());
    comboRow(QStringLiteral("Master Frame Rate"), videoFormats,
             [](AppSettings& s) -> std::string& { return s.display.frameRate; });
    comboRow(QStringLiteral("Output Size"), outputSizes,
             [](AppSettings& s) -> std::string& { return s.display.outputSize; });
    comboRow(QStringLiteral("Output Aspect Ratio"), aspectModes,
             [](AppSettings& s) -> std::string& { return s.display.aspect; });

    addSection(layout, QString());
    // The number of the selected full-screen tab, from 0. The tabs and the box share it, and the
    // shared pointer keeps it alive for the box's handlers after this function has returned.
    auto index = std::make_shared<int>(0);
    QHBoxLayout* tabsRow = settingsRow(layout, QStringLiteral("Fullscreen"), kDisplayLabelWidth);
    tabsRow->addWidget(subTabs({QStringLiteral("Fullscreen 1"), QStringLiteral("Fullscreen 2"),
                                QStringLiteral("Fullscreen 3"), QStringLiteral("Fullscreen 4")},
                               index));
    tabsRow->addStretch(1);
    auto* boxRow = new QHBoxLayout;
    // 175 + 8 = 183 pixels, which sets the box in line with the controls of the rows above instead
    // of under their labels.
    boxRow->addSpacing(kDisplayLabelWidth + 8);
    boxRow->addWidget(fullscreenBox(index));
    boxRow->addStretch(1);
    layout->addLayout(boxRow);

    addSection(layout, QString());
    comboRow(QStringLiteral("Input Size"), inputThumbnailSizes,
             [](AppSettings& s) -> std::string& { return s.display.inputSize; });
    layout->addStretch(1);
    return page;
}

// Every control of the box works on the selected entry of "fullscreen";
// the window keeps four entries or more.
QWidget* SettingsWindow::fullscreenBox(std::shared_ptr<int> index)
{
    // Looks up the entry anew on each call, so the same controls serve all four tabs: with *index
    // at 2 they read and write fullscreen[2]. A reference taken once would stay with the tab that
    // was selected when the box was built.
    const auto entry = [index](AppSettings& s) -> FullscreenSettings& {
        return s.display.fullscreen[std::size_t(*index)];
    };
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("fsBox"));
    // The #fsBox selector confines the border to this frame; a rule without a selector would also
    // apply to the widgets inside it.
    box->setStyleSheet(QStringLiteral("#fsBox{border:1px solid #E2E2E2;}"));
    box->setMaximumWidth(520);
    auto* lines = new QVBoxLayout(box);
    lines->setContentsMargins(10, 8, 10, 8);
    lines->setSpacing(6);

    auto* displayLine = hbox();
    displayLine->addWidget(new QLabel(QStringLiteral("Display")));
    // The items come from a function rather than a fixed list, since screens can be connected or
    // removed while the window is open; it is also given the stored display. The function with
    // from and to passes a change of display to moveToDisplay, so the entry can be adapted to the
    // new screen.
    FreshCombo* display = cmbData(
        [this, entry] { return displayItems(currentScreens(), entry(edited_).display); },
        [entry](AppSettings& s) -> std::string& { return entry(s).display; }, 200,
        [this, entry](const std::string& from, const std::string& to) {
            moveToDisplay(entry(edited_), from, to, currentScreens());
        },
        QStringLiteral(" (not connected)"));
    display->setObjectName(QStringLiteral("fullscreenDisplay"));
    displayLine->addWidget(display);
    QLabel* info = greyNote(QString());
    info->setObjectName(QStringLiteral("fullscreenInfo"));
    displayLine->addWidget(info, 1);
    // Asks for the screens again on each refresh, so the text follows both the selected tab and
    // the connected displays.
    addRefresher([this, entry, info] { info->setText(displayInfo(entry(edited_).display, currentScreens())); });
    lines->addLayout(displayLine);

    auto* nameLine = hbox();
    nameLine->addWidget(new QLabel(QStringLiteral("Name")));
    QLineEdit* name = line([entry](AppSettings& s) -> std::string& { return entry(s).name; }, 200, false,
                           QStringLiteral("Name of the display"));
    name->setObjectName(QStringLiteral("fullscreenName"));
    nameLine->addWidget(name);
    nameLine->addStretch(1);
    lines->addLayout(nameLine);

    auto* sizeLine = hbox();
    sizeLine->addWidget(new QLabel(QStringLiteral("Size")));
    auto* size = new QComboBox;
    size->setObjectName(QStringLiteral("fullscreenSize"));
    size->setFixedWidth(200);
    // The place in this list is the preset number: applySizePreset receives it and sizePresetIndex
    // supplies it, so the items must be added in the order of sizePresets().
    for (const SizePreset& preset : sizePresets())
        size->addItem(QString::fromLatin1(preset.label));
    // activated fires only for a choice by the operator. The handler works on edited_ directly, so
    // it has to call refreshAll itself for the other controls to show the entry's new values.
    connect(size, &QComboBox::activated, size, [this, entry](int chosen) {
        applySizePreset(entry(edited_), chosen, currentScreens());
        refreshAll();
    });
    // The preset to show is worked out from the entry on each refresh instead of being remembered
    // here, so it follows the selected tab and changes made to the entry by other controls.
    addRefresher([this, entry, size] {
        const QSignalBlocker block(size);
        size->setCurrentIndex(sizePresetIndex(entry(edited_)));
    });
    sizeLine->addWidget(size);
    sizeLine->addWidget(greyNote(QStringLiteral("at the display's top left; Position sets it exactly")));
    sizeLine->addStretch(1);
    lines->addLayout(sizeLine);

    auto* positionLine = hbox();
    positionLine->addWidget(chk(QStringLiteral("Position"),
                                [entry](AppSettings& s) -> bool& { return entry(s).positionEnabled; }));
    // Pointers to members let one loop make the four number boxes: for X, entry(s).*member is
    // entry(s).x, and the object name becomes fullscreenX.
    const std::pair<const char*, int FullscreenSettings::*> corners[] = {
        {"X", &FullscreenSettings::x}, {"Y", &FullscreenSettings::y}, {"W", &FullscreenSettings::w},
        {"H", &FullscreenSettings::h}};
    for (const auto& [caption, member] : corners) {
        QLabel* label = greyNote(QString::fromLatin1(caption));
        label->setWordWrap(false);
        positionLine->addWidget(label);
        // Negative values are needed because a display left of or above the main one has negative
        // desktop coordinates.
        QSpinBox* number =
            spin(-10000, 10000, [entry, member](AppSettings& s) -> int& { return entry(s).*member; }, 64);
        number->setObjectName(QStringLiteral("fullscreen") + QString::fromLatin1(caption));
        // The condition receives const settings, which entry cannot take because it needs a
        // non-const reference, so the selected entry is looked up directly. The numbers can be
        // edited only while Position is ticked for that entry.
        enable(number, [index](const AppSettings& s) {
            return s.display.fullscreen[std::size_t(*index)].positionEnabled;
        });
        positionLine->addWidget(number);
    }
    positionLine->addStretch(1);
    lines->addLayout(positionLine);

    auto* flagsLine = hbox();
    flagsLine->addSpacing(68);
    flagsLine->addWidget(chk(QStringLiteral("Hide Cursor"), [entry](AppSettings& s) -> bool& { return entry(s).hideCursor; }));
    flagsLine->addWidget(chk(QStringLiteral("On Top"), [entry](AppSettings& s) -> bool& { return entry(s).onTop; }));
    flagsLine->addWidget(chk(QStringLiteral("Minimise"), [entry](AppSettings& s) -> bool& { return entry(s).minimise; }));
    flagsLine->addStretch(1);
    lines->addLayout(flagsLine);

    // The accessor passes the whole list and the current index on each call, so the levels also
    // follow the selected tab.
    lines->addWidget(levels(
        [index](AppSettings& s) { return levelPointers(s.display.fullscreen, *index); },
        "levels.fullscreen", 82, QStringLiteral("this Fullscreen")));
    return box;
}

}  // namespace kvn

/*
 * Builds the block of SDI settings controls and wires them to the stored settings or to engine
 * functions. makeSettingsSection reads the settings once to fill the controls, then connects them;
 * from there a changed setting goes through write(), which merges it into the current settings,
 * while the action buttons go through runAndShow and report beside their row. Camera numbers take
 * a third path, into the store through setCameraNumber. Filling before connecting keeps the mere
 * opening of the section from writing anything. A store signal rebuilds the input lists and a
 * timer refreshes the output status, both ending with the section.
 */
#include "devices/sdi/ui/settings_section.h"
#include "devices/sdi/data/production_snapshot.h"
#include "devices/sdi/data/sdi_settings.h"
#include "devices/sdi/data/settings_store.h"
#include "devices/sdi/output_packets.h"
#include "devices/sdi/timecode.h"
#include "devices/sdi/ui/camera_control_window.h"
#include "devices/sdi/ui/sdi_ui_helpers.h"
#include "model/store.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace kvn::sdiui {

namespace {

// Milliseconds between two status refreshes: 200 gives five a second.
constexpr int kStatusMs = 200;
// The order here is the order in the AFD list. The codes are stored as decimal text, so reordering
// them does not change what a stored setting selects.
constexpr int kAfdCodes[] = {8, 9, 10, 11, 13, 14, 15, 2, 3, 4};
// These texts are at once what the list shows and what is stored under "tcMode", so rewording one
// orphans settings already saved with it. "Input" is also compared literally in refreshInputLists
// and in the source handler. The first entry is what selectText falls back to.
const char* const kModes[] = {"Off", "Time of Day", "Time of Day (UTC)", "Free Run", "Record Run", "Input on Air", "Input"};
// Shown and stored under "hdr" as they stand, like the modes above; "Off" is first because an
// unknown stored text selects the first entry.
const char* const kHdr[] = {"Off", "SDR Rec.709", "SDR Rec.2020", "HLG", "PQ"};

// Writes one key (or a few) over a fresh snapshot of the settings.
void write(const Json& keys)
{
    // Starts from the settings as they are now, not from the copy the section was built with. That
    // copy ages with the first change: after "hdr" and then "maxCll" are changed, the second patch
    // still carries the new "hdr".
    Json patch = sdi::settingsJson();
    for (const auto& [key, value] : keys.items())
        patch[key] = value;
    sdi::applySettings(store(), patch);
}

// `missing` is returned both when the key is absent and when its value is no boolean, so a
// mistyped setting shows the default. It should be the default the rest of the program assumes,
// since the box displays it as if it were stored.
bool stored(const Json& j, const char* key, bool missing)
{
    const auto it = j.find(key);
    return it != j.end() && it->is_boolean() ? it->get<bool>() : missing;
}

// Empty for an absent key and for a value that is no text; callers cannot tell the two apart
// without asking contains().
QString storedText(const Json& j, const char* key)
{
    const auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Goes through double so that 888 and 888.0 both read as 888; a fraction is cut off, not rounded.
int storedInt(const Json& j, const char* key, int missing)
{
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? int(it->get<double>()) : missing;
}

// A check box that shows and writes the boolean `key`.
QCheckBox* settingBox(const Json& j, const QString& text, const char* key, bool missing, QWidget* context)
{
    auto* box = new QCheckBox(text);
    // Set before the connection is made, so showing the stored value does not write it back.
    box->setChecked(stored(j, key, missing));
    // The lambda keeps the bare pointer `key`, not a copy of the text, so callers must pass a
    // string that outlives the box, as the literals here do. `context` ends the connection when it
    // is destroyed.
    QObject::connect(box, &QCheckBox::toggled, context, [key](bool on) { write({{key, on}}); });
    return box;
}

QHBoxLayout* sectionRow(int spacing)
{
    auto* layout = new QHBoxLayout;
    // No margins of its own, so that the rows line up with the headers and labels of the section,
    // whose layout has none either.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

void selectText(QComboBox* box, const QString& text)
{
    // A text not in the list, the empty one of a missing setting included, selects the first
    // entry. This changes the index from code, which does not emit the activated signals the
    // writers listen to.
    const int at = box->findText(text);
    box->setCurrentIndex(at >= 0 ? at : 0);
}

// Where the buttons of one row say how their function went: beside them,
// so that the answer is in sight wherever the row is scrolled to.
QLabel* resultLine(const char* name)
{
    auto* line = new QLabel;
    line->setObjectName(QString::fromLatin1(name));
    line->setWordWrap(true);
    return line;
}

}  // namespace

// Refills both lists from the show: the timecode input chooser and the camera number table.
// `source` must already show its mode, because the chooser's enabled state is taken from its text.
void refreshInputLists(QComboBox* inputs, QComboBox* source, QTableWidget* cameras)
{
    const Store& show = store();
    // Read afresh on each call, since the user may have picked another input after the section was
    // built.
    const std::string tcInput = storedText(sdi::settingsJson(), "tcInput").toStdString();
    {
        // Clearing and refilling moves the current index several times; the blocker keeps those
        // steps from being signalled.
        const QSignalBlocker blocked(inputs);
        inputs->clear();
        for (const InputState& input : show.state.inputs)
            inputs->addItem(QStringLiteral("%1 %2").arg(input.number).arg(QString::fromStdString(input.title)),
                            QString::fromStdString(input.key));
        // Inputs are matched by key, held as item data, because number and title are only display
        // text. When the stored key is not among them the first input is shown, and nothing is
        // written until the user chooses.
        const int at = inputs->findData(QString::fromStdString(tcInput));
        inputs->setCurrentIndex(at >= 0 ? at : 0);
        inputs->setEnabled(source->currentText() == QLatin1String("Input"));
    }
    // The rows are made anew each time, so their order is that of the show's inputs and no row
    // keeps the key of an input that has gone.
    cameras->setRowCount(0);
    for (const InputState& input : show.state.inputs) {
        const int r = cameras->rowCount();
        cameras->insertRow(r);
        // The number is filled in first, then title and type in one call, so a title holding "%3"
        // is not mistaken for the place of the type.
        cameras->setItem(r, 0,
                         new QTableWidgetItem(QStringLiteral("%1 %2  (%3)")
                                                  .arg(input.number)
                                                  .arg(QString::fromStdString(input.title),
                                                       QString::fromStdString(input.type))));
        auto* number = new QSpinBox;
        number->setRange(0, 254);
        // The special text replaces the minimum of the range, so 0 shows as "None" while the value
        // written is still 0.
        number->setSpecialValueText(QStringLiteral("None"));
        // Set before the connection below, so filling the table does not write the numbers back to
        // the store.
        number->setValue(sdi::cameraNumberOf(show, input.key));
        // Copied for the lambda: `input` refers to an element of the show's list, which may have
        // changed by the time the user turns the number.
        const std::string key = input.key;
        QObject::connect(number, &QSpinBox::valueChanged, cameras,
                         [key](int value) { sdi::setCameraNumber(store(), key, value); });
        cameras->setCellWidget(r, 1, number);
    }
}

// The order inside matters: controls are created and filled, then connected, then the lists and
// status are brought up to date and the timer started. After that the setting controls are not
// reloaded from outside, apart from the source after Set Now and the input lists.
QWidget* makeSettingsSection()
{
    // One snapshot fills all the controls; the handlers further down must not use it, as it is not
    // updated by their writes.
    const Json j = sdi::settingsJson();
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    // Input Tiles.
    layout->addWidget(sectionHeader(QStringLiteral("SDI Data: Input Tiles")));
    auto* tiles = sectionRow(14);
    QCheckBox* camRec = settingBox(j, QStringLiteral("CAM REC"), "tileCamRec", true, section);
    camRec->setToolTip(QStringLiteral("Top left of the tile of every input whose SDI signal brings a timecode: red "
                                      "while the camera records itself, grey while it does not"));
    QCheckBox* tileTimecode = settingBox(j, QStringLiteral("Timecode"), "tileTimecode", true, section);
    tileTimecode->setToolTip(QStringLiteral("Top right of the tile: the camera's timecode"));
    tiles->addWidget(camRec);
    tiles->addWidget(settingBox(j, QStringLiteral("Grey CAM REC blinks on every input"), "tileCamRecBlink", false, section));
    tiles->addWidget(tileTimecode);
    tiles->addStretch();
    layout->addLayout(tiles);
    layout->addWidget(helpLabel(QStringLiteral(
        "CAM REC is the camera's own recording (to its card), read from its SDI timecode. Each input can hide its "
        "badges, blink on its own and take CAM REC from a Rec Run timecode instead: Input Settings \u25B8 SDI Data.")));

    // Timecode.
    layout->addWidget(sectionHeader(QStringLiteral("SDI Data: Timecode")));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // The last column takes the spare width, so the fields keep their size and the result text,
    // which spans columns 3 to 5, gets the room.
    grid->setColumnStretch(5, 1);
    auto* mode = new QComboBox;
    mode->setObjectName(QStringLiteral("sdiSource"));
    for (const char* m : kModes)
        mode->addItem(QString::fromUtf8(m));
    selectText(mode, storedText(j, "tcMode"));
    auto* inputs = new QComboBox;
    inputs->setMinimumWidth(200);
    auto* liveTimecode = new QLabel;
    liveTimecode->setObjectName(QStringLiteral("sdiLiveTimecode"));
    liveTimecode->setStyleSheet(QStringLiteral("font-family:Menlo,Consolas,monospace;font-size:16px;font-weight:600;"));
    grid->addWidget(new QLabel(QStringLiteral("Source")), 0, 0);
    grid->addWidget(mode, 0, 1);
    grid->addWidget(inputs, 0, 2, 1, 2);
    grid->addWidget(liveTimecode, 0, 4);
    auto* start = new QLineEdit;
    start->setObjectName(QStringLiteral("sdiStart"));
    // The mask demands eight digits but does not limit them to real times; the handler for this
    // field has the text parsed before it stores it.
    start->setInputMask(QStringLiteral("99:99:99:99"));
    start->setText(storedText(j, "tcStart"));
    start->setFixedWidth(110);
    auto* setNow = new QPushButton(QStringLiteral("Set Now"));
    QLabel* timecodeResult = resultLine("sdiTimecodeResult");
    grid->addWidget(new QLabel(QStringLiteral("Start")), 1, 0);
    grid->addWidget(start, 1, 1);
    grid->addWidget(setNow, 1, 2);
    grid->addWidget(timecodeResult, 1, 3, 1, 3);
    auto* userBits = new QComboBox;
    userBits->addItems({QStringLiteral("Off"), QStringLiteral("Date"), QStringLiteral("Custom")});
    auto* userBitsEdit = new QLineEdit;
    // Eight hex digits, all required. With a mask, editingFinished comes only once the text
    // satisfies it, so a half-typed value such as "1A2B" is not written.
    userBitsEdit->setInputMask(QStringLiteral("HHHHHHHH"));
    userBitsEdit->setFixedWidth(90);
    const QString bits = storedText(j, "userBits");
    // One key holds either a choice or the digits themselves. "Off" and "Date" select their entry,
    // and an absent key gives an empty text that falls back to "Off". Other stored texts are taken
    // as digits: "1A2B3C4D" selects Custom and fills the field beside it.
    if (bits == QLatin1String("Off") || bits == QLatin1String("Date") || !j.contains("userBits")) {
        selectText(userBits, bits);
    } else {
        userBits->setCurrentText(QStringLiteral("Custom"));
        userBitsEdit->setText(bits);
    }
    // Digits can be typed only under Custom; writeUserBits keeps this up after each choice.
    userBitsEdit->setEnabled(userBits->currentText() == QLatin1String("Custom"));
    grid->addWidget(new QLabel(QStringLiteral("User bits")), 2, 0);
    grid->addWidget(userBits, 2, 1);
    grid->addWidget(userBitsEdit, 2, 2);
    layout->addLayout(grid);
    layout->addWidget(settingBox(j, QStringLiteral("Drop frame at 29.97 / 59.94"), "dropFrame", true, section));
    layout->addWidget(settingBox(
        j, QStringLiteral("Recorders record while Kavren records (recording trigger in the timecode; takes one user bit)"),
        "recordTrigger", true, section));
    layout->addWidget(settingBox(j,
                                 QStringLiteral("Start timecode in recordings and MultiCorder files (MOV / MXF): the "
                                                "input's own, else this timecode"),
                                 "recordingTimecode", true, section));
    layout->addWidget(helpLabel(QStringLiteral(
        "Time of Day follows the computer's clock; Free Run counts from Start (Set Now jams it); Record Run counts only "
        "while Kavren records; Input on Air takes the timecode of the input on Program (cuts follow it), Input that of "
        "one input. Sent as RP188 (VITC1 + LTC) on HD and up, VITC on SD; above 30 fps as frame pairs (and HFR timecode "
        "where the card has it).")));

    // Ancillary Packets.
    layout->addWidget(sectionHeader(QStringLiteral("SDI Data: Ancillary Packets")));
    layout->addWidget(settingBox(j,
                                 QStringLiteral("Pass on the packets of the input on air (captions, SCTE-104, AFD, KLV "
                                                "\u2026 follow the picture)"),
                                 "passAnc", true, section));
    layout->addWidget(settingBox(
        j, QStringLiteral("\u2026also its Blackmagic tally and camera control (off: Kavren sends its own)"), "passCamera",
        false, section));
    layout->addWidget(settingBox(
        j, QStringLiteral("Use 10-bit frames on cards that send ancillary data only in those (older DeckLink models)"),
        "tenBit", true, section));
    auto* packetRow = sectionRow(6);
    auto* packet = new QLineEdit;
    packet->setObjectName(QStringLiteral("sdiPacket"));
    packet->setPlaceholderText(QStringLiteral("DID SDID data in hex, e.g. 51 54 01 02 03"));
    auto* sendPacket = new QPushButton(QStringLiteral("Send Packet"));
    packetRow->addWidget(new QLabel(QStringLiteral("Packet")));
    packetRow->addWidget(packet, 1);
    packetRow->addWidget(sendPacket);
    layout->addLayout(packetRow);
    QLabel* packetResult = resultLine("sdiPacketResult");
    layout->addWidget(packetResult);

    // Captions and Subtitles.
    layout->addWidget(sectionHeader(QStringLiteral("SDI Data: Captions and Subtitles")));
    auto* captionKinds = sectionRow(8);
    captionKinds->addWidget(settingBox(j, QStringLiteral("CEA-608 / 708 (CDP, SMPTE 334)"), "cea608", true, section));
    captionKinds->addSpacing(12);
    captionKinds->addWidget(settingBox(j, QStringLiteral("Teletext subtitles (OP-47), page"), "teletext", false, section));
    auto* page = new QSpinBox;
    // The range must come before the value: a new spin box ends at 99 and would cut the default
    // page 888 down to that. The same holds for the larger spin boxes below.
    page->setRange(100, 899);
    page->setValue(storedInt(j, "teletextPage", 888));
    captionKinds->addWidget(page);
    captionKinds->addStretch();
    layout->addLayout(captionKinds);
    auto* captionRow = sectionRow(6);
    auto* caption = new QLineEdit;
    caption->setObjectName(QStringLiteral("sdiCaption"));
    caption->setPlaceholderText(QStringLiteral("Caption line (Enter sends)"));
    auto* send = new QPushButton(QStringLiteral("Send"));
    auto* clear = new QPushButton(QStringLiteral("Clear"));
    captionRow->addWidget(caption, 1);
    captionRow->addWidget(send);
    captionRow->addWidget(clear);
    layout->addLayout(captionRow);
    QLabel* captionResult = resultLine("sdiCaptionResult");
    layout->addWidget(captionResult);
    layout->addWidget(helpLabel(QStringLiteral(
        "CEA-608 has no Cyrillic, so there Cyrillic text goes out transliterated; CEA-708 (16-bit characters) and "
        "teletext (Russian G0 set) carry it as it is (a Cyrillic teletext page shows Latin letters as their Cyrillic "
        "look-alikes). Captions need every frame sent once: Output Latency Low or Normal, or genlock \u2014 Lowest on "
        "the internal clock now and then repeats or drops a frame, and its captions with it.")));

    // SCTE-104.
    layout->addWidget(sectionHeader(QStringLiteral("SDI Data: SCTE-104")));
    auto* spliceRow = sectionRow(6);
    // Duration and pre-roll are not settings. They are read when a break button is pressed, are
    // not stored, and start at 30 s and 4000 ms whenever the section is built.
    auto* duration = new QSpinBox;
    duration->setRange(0, 6000);
    duration->setSuffix(QStringLiteral(" s"));
    duration->setValue(30);
    auto* preRoll = new QSpinBox;
    preRoll->setRange(0, 60000);
    preRoll->setSingleStep(500);
    preRoll->setSuffix(QStringLiteral(" ms"));
    preRoll->setValue(4000);
    auto* startBreak = new QPushButton(QStringLiteral("Start Break"));
    auto* endBreak = new QPushButton(QStringLiteral("End Break"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    spliceRow->addWidget(new QLabel(QStringLiteral("Duration")));
    spliceRow->addWidget(duration);
    spliceRow->addWidget(new QLabel(QStringLiteral("Pre-roll")));
    spliceRow->addWidget(preRoll);
    spliceRow->addWidget(startBreak);
    spliceRow->addWidget(endBreak);
    spliceRow->addWidget(cancel);
    spliceRow->addStretch();
    layout->addLayout(spliceRow);
    QLabel* breakResult = resultLine("sdiBreakResult");
    layout->addWidget(breakResult);

    // AFD and HDR.
    layout->addWidget(sectionHeader(QStringLiteral("SDI Data: AFD and HDR")));
    auto* afdGrid = new QGridLayout;
    afdGrid->setHorizontalSpacing(8);
    afdGrid->setVerticalSpacing(6);
    afdGrid->setColumnStretch(4, 1);
    auto* afd = new QComboBox;
    // The second argument is what gets stored. "Off" carries itself and each code its number as
    // text, so the entry for 10 is stored as "10" whatever name it shows.
    afd->addItem(QStringLiteral("Off"), QStringLiteral("Off"));
    for (const int code : kAfdCodes)
        afd->addItem(QStringLiteral("%1 \u2014 %2").arg(code).arg(QString::fromStdString(sdi::afdName(unsigned(code)))),
                     QString::number(code));
    // Looked up by the stored data, not the visible text, so a change in a code's name does not
    // lose the setting. An absent or unknown value selects "Off".
    const int afdAt = afd->findData(storedText(j, "afd"));
    afd->setCurrentIndex(afdAt >= 0 ? afdAt : 0);
    afdGrid->addWidget(new QLabel(QStringLiteral("AFD")), 0, 0);
    afdGrid->addWidget(afd, 0, 1);
    afdGrid->addWidget(settingBox(j, QStringLiteral("Coded frame 16:9"), "afdWide", true, section), 0, 2);
    auto* hdr = new QComboBox;
    for (const char* h : kHdr)
        hdr->addItem(QString::fromUtf8(h));
    selectText(hdr, storedText(j, "hdr"));
    auto* maxCll = new QSpinBox;
    // Range first again: the default of 1000 lies beyond a new spin box's limit.
    maxCll->setRange(0, 10000);
    maxCll->setPrefix(QStringLiteral("MaxCLL "));
    maxCll->setValue(storedInt(j, "maxCll", 1000));
    auto* maxFall = new QSpinBox;
    maxFall->setRange(0, 10000);
    maxFall->setPrefix(QStringLiteral("MaxFALL "));
    maxFall->setValue(storedInt(j, "maxFall", 400));
    afdGrid->addWidget(new QLabel(QStringLiteral("HDR metadata")), 1, 0);
    afdGrid->addWidget(hdr, 1, 1);
    afdGrid->addWidget(maxCll, 1, 2);
    afdGrid->addWidget(maxFall, 1, 3);
    layout->addLayout(afdGrid);
    layout->addWidget(helpLabel(QStringLiteral("HDR metadata tags the picture for the card (cards with HDR metadata "
                                               "support); Kavren does not convert the picture itself.")));

    // Blackmagic Cameras.
    layout->addWidget(sectionHeader(QStringLiteral("SDI Data: Blackmagic Cameras")));
    auto* cameraRow = sectionRow(10);
    cameraRow->addWidget(settingBox(j, QStringLiteral("Tally"), "tally", true, section));
    cameraRow->addWidget(settingBox(j, QStringLiteral("Camera control"), "cameraControl", true, section));
    auto* cameraControl = new QPushButton(QStringLiteral("Camera Control\u2026"));
    cameraRow->addWidget(cameraControl);
    cameraRow->addStretch();
    layout->addLayout(cameraRow);
    // Starts without rows; refreshInputLists fills it, and its row count later tells whether the
    // number of inputs has changed.
    auto* cameras = new QTableWidget(0, 2);
    cameras->setHorizontalHeaderLabels({QStringLiteral("Input"), QStringLiteral("Camera number")});
    cameras->verticalHeader()->hide();
    cameras->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    cameras->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    cameras->verticalHeader()->setDefaultSectionSize(24);
    cameras->setMaximumHeight(150);
    layout->addWidget(cameras);
    layout->addWidget(helpLabel(QStringLiteral(
        "The SDI outputs (the program return to the cameras) carry tally for each camera number and the commands of "
        "the Camera Control panel and DeckLinkCameraControl. Give each input the camera ID set on its camera.")));
    // Holds one line per running output, or the text saying that none runs; refreshOutputStatus
    // fills it.
    auto* outputStatus = new QLabel;
    outputStatus->setObjectName(QStringLiteral("sdiOutputStatus"));
    outputStatus->setWordWrap(true);
    outputStatus->setStyleSheet(QStringLiteral("color:#444;"));
    layout->addWidget(outputStatus);

    // What the controls write.
    QObject::connect(mode, &QComboBox::textActivated, section, [inputs](const QString& text) {
        const bool input = text == QLatin1String("Input");
        inputs->setEnabled(input);
        Json keys = {{"tcMode", text.toStdString()}};
        // The chooser may be showing the first input merely as a fallback. Storing its key
        // together with the mode makes the setting agree with what the user sees, in a single
        // write.
        if (input)
            keys["tcInput"] = inputs->currentData().toString().toStdString();
        write(keys);
    });
    QObject::connect(inputs, &QComboBox::activated, section,
                     [inputs](int) { write({{"tcInput", inputs->currentData().toString().toStdString()}}); });
    QObject::connect(start, &QLineEdit::editingFinished, section, [start] {
        // The mask lets through digits that need not form a timecode. A text the parser refuses is
        // not stored, and the former start remains in the settings.
        if (sdi::parseTimecode(start->text().toStdString()).valid)
            write({{"tcStart", start->text().toStdString()}});
    });
    // Serves both the list and the field. Choosing Custom while the field is empty stores "Off"
    // and enables the field; once eight digits are entered, the second call stores them, for
    // example "1A2B3C4D". Off and Date are stored as their own text and disable the field, whose
    // digits stay visible.
    const auto writeUserBits = [userBits, userBitsEdit] {
        const bool custom = userBits->currentText() == QLatin1String("Custom");
        std::string value = (custom ? userBitsEdit->text() : userBits->currentText()).toStdString();
        if (value.empty())
            value = "Off";
        write({{"userBits", value}});
        userBitsEdit->setEnabled(custom);
    };
    QObject::connect(userBits, &QComboBox::textActivated, section, writeUserBits);
    QObject::connect(userBitsEdit, &QLineEdit::editingFinished, section, writeUserBits);
    QObject::connect(page, &QSpinBox::valueChanged, section, [](int value) { write({{"teletextPage", value}}); });
    // Listens to activated, which only a user's choice emits, and stores the item's data instead
    // of its long label.
    QObject::connect(afd, &QComboBox::activated, section,
                     [afd](int) { write({{"afd", afd->currentData().toString().toStdString()}}); });
    QObject::connect(hdr, &QComboBox::textActivated, section,
                     [](const QString& text) { write({{"hdr", text.toStdString()}}); });
    QObject::connect(maxCll, &QSpinBox::valueChanged, section, [](int value) { write({{"maxCll", value}}); });
    QObject::connect(maxFall, &QSpinBox::valueChanged, section, [](int value) { write({{"maxFall", value}}); });

    // The actions.
    const auto sendCaption = [caption, captionResult] {
        // The Send button and Return both come here. An empty line sends nothing; removing a
        // caption is the Clear button's own function.
        if (caption->text().isEmpty())
            return;
        runAndShow("DeckLinkCaption", caption->text().toStdString(), captionResult);
        caption->clear();
    };
    QObject::connect(send, &QPushButton::clicked, section, sendCaption);
    QObject::connect(caption, &QLineEdit::returnPressed, section, sendCaption);
    QObject::connect(clear, &QPushButton::clicked, section,
                     [captionResult] { runAndShow("DeckLinkCaptionClear", {}, captionResult); });
    // Sends duration in seconds and pre-roll in milliseconds, joined by a comma: the starting
    // values give "30,4000".
    QObject::connect(startBreak, &QPushButton::clicked, section, [duration, preRoll, breakResult] {
        runAndShow("DeckLinkSpliceStart", std::to_string(duration->value()) + "," + std::to_string(preRoll->value()),
                   breakResult);
    });
    // Same two-part value as the start, with a fixed 0 in the first place: a pre-roll of 4000
    // gives "0,4000". The duration box plays no part.
    QObject::connect(endBreak, &QPushButton::clicked, section, [preRoll, breakResult] {
        runAndShow("DeckLinkSpliceEnd", "0," + std::to_string(preRoll->value()), breakResult);
    });
    QObject::connect(cancel, &QPushButton::clicked, section,
                     [breakResult] { runAndShow("DeckLinkSpliceCancel", {}, breakResult); });
    // The text goes out as typed, with no check here; if the function throws, its message appears
    // under the row. The line is kept, so the same packet can be sent again.
    QObject::connect(sendPacket, &QPushButton::clicked, section, [packet, packetResult] {
        runAndShow("DeckLinkAncSend", packet->text().toStdString(), packetResult);
    });
    QObject::connect(setNow, &QPushButton::clicked, section, [start, mode, timecodeResult] {
        runAndShow("DeckLinkTimecodeSet", start->text().toStdString(), timecodeResult);
        // The mode is read back from the settings after the call, so the list shows whichever mode
        // is then stored. Selecting it from code does not set off the source handler, so nothing
        // is written a second time.
        selectText(mode, storedText(sdi::settingsJson(), "tcMode"));
    });
    QObject::connect(cameraControl, &QPushButton::clicked, section, [] { openCameraControl(1); });

    // The lists of inputs follow the number of inputs; the status its timer.
    refreshInputLists(inputs, mode, cameras);
    // The signal comes for changes of the show in general, hence the comparison. A rebuild
    // replaces the camera number boxes, and doing it on each change could take one away while the
    // user is editing it.
    QObject::connect(&store(), &Store::changed, section, [inputs, mode, cameras] {
        if (cameras->rowCount() != int(store().state.inputs.size()))
            refreshInputLists(inputs, mode, cameras);
    });
    // Called once by hand, or both labels would stay empty until the timer first fires.
    refreshOutputStatus(liveTimecode, outputStatus);
    // A child of the section, so it stops when the section is destroyed. That also keeps the label
    // pointers in the lambda valid, as the layouts make both labels part of the section.
    auto* timer = new QTimer(section);
    QObject::connect(timer, &QTimer::timeout, section,
                     [liveTimecode, outputStatus] { refreshOutputStatus(liveTimecode, outputStatus); });
    timer->start(kStatusMs);
    // Return in the caption or packet line is theirs, not a dialog's default button's.
    for (QPushButton* button : section->findChildren<QPushButton*>())
        button->setAutoDefault(false);
    // Returned without a parent: whoever places it in a page takes it over.
    return section;
}

}  // namespace kvn::sdiui

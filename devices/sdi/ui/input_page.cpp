/*
 * Builds the SDI page of one input: capture and tile options on top, live status below. Option
 * changes are written to the store by input key, through patchParams or setCameraNumber. A timer
 * drives the status: refreshInputStatus fetches the input's JSON document, inputStatusTexts turns
 * it into finished strings, and the widgets in InputStatusView take them over. The JSON helpers
 * give null, false, zero or an empty list for absent parts, so a document with gaps still
 * displays. The page keeps the key, not a pointer to the input, and looks the input up each time.
 */
#include "devices/sdi/ui/input_page.h"
#include "devices/sdi/data/input_options.h"
#include "devices/sdi/data/production_snapshot.h"
#include "devices/sdi/data/sdi_documents.h"
#include "devices/sdi/ui/sdi_ui_helpers.h"
#include "model/store.h"
#include "ui/windows/window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace kvn::sdiui {

namespace {

constexpr int kRefreshMs = 250;
// Kinds are padded to this width so that the timecodes line up in the monospaced label; a longer
// kind is not cut but shifts its line.
constexpr int kTimecodeKindWidth = 16;

// Returns whatever stands at the key, not only an object, or a static null when it is absent. The
// reference points into doc and is good only while doc lives.
const Json& objectAt(const Json& doc, const char* key)
{
    static const Json none;
    if (!doc.is_object())
        return none;
    const auto it = doc.find(key);
    return it != doc.end() ? *it : none;
}
bool flagAt(const Json& doc, const char* key)
{
    const Json& v = objectAt(doc, key);
    return v.is_boolean() && v.get<bool>();
}
// Absent or non-numeric values become 0, so the display cannot tell a missing number from a real
// zero.
double numberAt(const Json& doc, const char* key)
{
    const Json& v = objectAt(doc, key);
    return v.is_number() ? v.get<double>() : 0;
}
// Gives the callers' loops something to run over in every case: a missing key or another type
// yields a static empty array.
const Json& arrayAt(const Json& doc, const char* key)
{
    static const Json empty = Json::array();
    const Json& v = objectAt(doc, key);
    return v.is_array() ? v : empty;
}
bool nonEmptyObject(const Json& v) { return v.is_object() && !v.empty(); }
QString number(const Json& doc, const char* key) { return QString::number(numberAt(doc, key), 'g', -1); }
// Takes a copy because replace works in place. A visible return sign stands for each line break,
// so a caption of several rows keeps to one line of the log.
QString oneLine(QString text) { return text.replace(QLatin1Char('\n'), QStringLiteral(" \u23CE ")); }

// Makes one line per timecode, with its flags at the end. An entry that is both recording and
// carrying a trigger shows only REC. The four texts go into a single arg call, which does not look
// for placeholders inside the inserted texts.
QString timecodeLines(const Json& doc)
{
    QStringList lines;
    for (const Json& e : arrayAt(doc, "timecodes")) {
        QString flags;
        if (flagAt(e, "dropFrame"))
            flags += QStringLiteral(" drop");
        if (flagAt(e, "fieldMark"))
            flags += QStringLiteral(" field");
        if (flagAt(e, "colorFrame"))
            flags += QStringLiteral(" colour-frame");
        if (flagAt(e, "recording"))
            flags += QStringLiteral(" REC");
        else if (flagAt(e, "recordingTrigger"))
            flags += QStringLiteral(" rec-trigger");
        lines << QStringLiteral("%1  %2   user bits %3%4")
                     .arg(jsonText(e, "kind").leftJustified(kTimecodeKindWidth, QLatin1Char(' ')), jsonText(e, "timecode"),
                          jsonText(e, "userBits"), flags);
    }
    if (lines.isEmpty())
        return QStringLiteral("No timecode in the signal (cameras: switch on timecode output to SDI)");
    return lines.join(QLatin1Char('\n'));
}

QString signalLines(const Json& doc)
{
    QStringList lines;
    // This line does not end the list: format, payload and HDR still follow if the document has
    // them.
    if (!flagAt(doc, "capturing"))
        lines << QStringLiteral("Not capturing.");
    const Json& format = objectAt(doc, "format");
    if (nonEmptyObject(format)) {
        // The bit depth may be text or a number. Text is taken out directly, as dump would show it
        // in quotes, and the contains test guards the reads of a key that may be absent.
        lines << QStringLiteral("%1 \u2014 %2, %3%4%5")
                     .arg(jsonText(format, "mode"), jsonText(format, "scan"), jsonText(format, "sampling"),
                          format.contains("bitDepth")
                              ? QStringLiteral(", ") + QString::fromStdString(format["bitDepth"].is_string()
                                                                                   ? format["bitDepth"].get<std::string>()
                                                                                   : format["bitDepth"].dump())
                              : QString(),
                          flagAt(doc, "psf") ? QStringLiteral(", PsF") : QString());
        QStringList items;
        const QString colorspace = jsonText(format, "colorspace");
        const QString frameColorspace = jsonText(doc, "colorspace");
        if (!colorspace.isEmpty())
            items << colorspace;
        // The colour space of the frame gets its own entry only when it differs from that of the
        // format, so agreement shows it once.
        if (!frameColorspace.isEmpty() && frameColorspace != colorspace)
            items << QStringLiteral("frame: ") + frameColorspace;
        for (const char* key : {"dynamicRange", "link"})
            if (const QString text = jsonText(format, key); !text.isEmpty())
                items << text;
        if (!items.isEmpty())
            lines << items.join(QStringLiteral(", "));
        // Text is shown as it is, anything else as JSON, and an absent value leaves the rest of
        // the line empty instead of printing null.
        const Json& packets = objectAt(format, "packets");
        lines << QStringLiteral("Ancillary packets: ") +
                     (packets.is_string() ? QString::fromStdString(packets.get<std::string>())
                                          : QString::fromStdString(packets.is_null() ? std::string() : packets.dump()));
    }
    if (const Json& payload = objectAt(doc, "payloadId"); payload.is_object())
        lines << jsonText(payload, "text");
    // The first arg call fills %1 to %9, and the second takes the lowest markers left, %10 to %13.
    // The values therefore have to stay in the order of their numbers across both calls.
    if (const Json& hdr = objectAt(doc, "hdr"); nonEmptyObject(hdr))
        lines << QStringLiteral("HDR: %1, mastering %2\u2013%3 cd/m\u00B2, MaxCLL %4, MaxFALL %5, primaries R %6/%7 G "
                                "%8/%9 B %10/%11 W %12/%13")
                     .arg(jsonText(hdr, "transfer"), number(hdr, "minMasteringLuminance"),
                          number(hdr, "maxMasteringLuminance"), number(hdr, "maxCLL"), number(hdr, "maxFALL"),
                          number(hdr, "redX"), number(hdr, "redY"), number(hdr, "greenX"), number(hdr, "greenY"))
                     .arg(number(hdr, "blueX"), number(hdr, "blueY"), number(hdr, "whiteX"), number(hdr, "whiteY"));
    return lines.join(QLatin1Char('\n'));
}

QString captionLines(const Json& doc)
{
    const Json& captions = objectAt(doc, "captions");
    QStringList lines;
    // The fixed list sets the display order. The name also decides the label: those starting with
    // CC are CEA-608, the S services CEA-708. Channels without text are skipped.
    for (const char* channel : {"CC1", "CC2", "CC3", "CC4", "S1", "S2", "S3", "S4", "S5", "S6"}) {
        const QString text = jsonText(captions, channel);
        if (!text.isEmpty())
            lines << QStringLiteral("%1 (%2): %3")
                         .arg(QString::fromUtf8(channel),
                              QString::fromUtf8(channel).startsWith(QLatin1String("CC")) ? QStringLiteral("CEA-608")
                                                                                          : QStringLiteral("CEA-708"),
                              oneLine(text));
    }
    if (const QString teletext = jsonText(captions, "teletext"); !teletext.isEmpty())
        lines << QStringLiteral("Teletext p.%1: %2").arg(qint64(numberAt(captions, "teletextPage"))).arg(oneLine(teletext));
    if (!lines.isEmpty())
        return lines.join(QLatin1Char('\n'));
    // Reached only when no channel has text, to tell silent captions from none at all. The type
    // tests matter because empty() is false for a JSON number or boolean, so a plain false would
    // otherwise count as channels present.
    const Json& active = objectAt(captions, "active");
    return (active.is_array() || active.is_object() || active.is_string()) && !active.empty()
               ? QStringLiteral("(caption channels present, nothing on screen)")
               : QStringLiteral("No captions in the signal");
}

QString eventLines(const Json& doc)
{
    QStringList lines;
    // These two hold one current state each and show without an age.
    for (const char* key : {"afd", "tally"})
        if (const Json& v = objectAt(doc, key); v.is_object())
            lines << jsonText(v, "text");
    // These two are lists of past events. An ageMs of 2500 reads "2.5 s ago", and the entries keep
    // the order of the document.
    for (const char* key : {"scte104", "cameraControl"})
        for (const Json& e : arrayAt(doc, key))
            lines << QStringLiteral("%1 s ago  %2").arg(numberAt(e, "ageMs") / 1000, 0, 'f', 1).arg(jsonText(e, "text"));
    return lines.isEmpty() ? QStringLiteral("Nothing yet") : lines.join(QLatin1Char('\n'));
}

// Two upper-case hexadecimal digits with a leading zero: 97 becomes "61" and 10 becomes "0A". An
// absent number gives "00".
QString hexOf(const Json& e, const char* key)
{
    return QStringLiteral("%1").arg(qint64(numberAt(e, key)), 2, 16, QLatin1Char('0')).toUpper();
}

// Reads one of the input's saved options. The caller's default stands in when the input, its
// parameters or the key is absent, and also when the value is not a boolean.
bool paramFlag(const std::string& key, const char* name, bool missing)
{
    const InputState* input = store().inputByKey(key);
    if (!input || !input->source.params || !input->source.params->isObject())
        return missing;
    const Json& params = input->source.params->get();
    const auto it = params.find(name);
    return it != params.end() && it->is_boolean() ? it->get<bool>() : missing;
}

// The same lookup for text options. It does not check the text against known choices; the caller
// handles one it cannot find.
QString paramText(const std::string& key, const char* name, const QString& missing)
{
    const InputState* input = store().inputByKey(key);
    if (!input || !input->source.params || !input->source.params->isObject())
        return missing;
    const Json& params = input->source.params->get();
    const auto it = params.find(name);
    return it != params.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : missing;
}

// Setting the text resets the cursor, selection and scroll position. Without the comparison a user
// could not read back or copy from these views, as the refresh comes four times a second.
void setIfChanged(QPlainTextEdit* view, const QString& text)
{
    if (view->toPlainText() != text)
        view->setPlainText(text);
}

QHBoxLayout* pageRow(int spacing)
{
    auto* layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    return layout;
}

}  // namespace

// Turns the document into plain strings and flags and touches no widget. The result holds copies,
// so it can outlive doc.
InputStatusTexts inputStatusTexts(const Json& doc)
{
    InputStatusTexts out;
    const QString timecode = jsonText(doc, "timecode");
    // The document's timecode wins if there is one. Otherwise the text tells a running capture
    // without timecode from an input that is not capturing, which shows a dash.
    out.timecode = !timecode.isEmpty()          ? timecode
                   : flagAt(doc, "capturing") ? QStringLiteral("no timecode")
                                              : QStringLiteral("\u2014");
    // The badge depends on a timecode being there, not on the recording state, which only sets its
    // colour and tool tip.
    out.badgeShown = !timecode.isEmpty();
    out.recording = flagAt(doc, "camRecording");
    out.timecodes = timecodeLines(doc);
    out.signal = signalLines(doc);
    out.captions = captionLines(doc);
    out.events = eventLines(doc);
    // Each packet gives eight texts in the order of the table's columns. DID 97 with SDID 2 makes
    // the first one "61 02".
    for (const Json& e : arrayAt(doc, "anc")) {
        QStringList lines;
        for (const Json& line : arrayAt(e, "lines"))
            lines << QString::number(line.is_number() ? line.get<long long>() : 0);
        out.packets.push_back({hexOf(e, "did") + QLatin1Char(' ') + hexOf(e, "sdid"), jsonText(e, "name"),
                               jsonText(e, "standard"), lines.join(QStringLiteral(", ")),
                               QString::number(numberAt(e, "perSecond"), 'f', 1),
                               QString::number(qint64(numberAt(e, "count"))), jsonText(e, "text"), jsonText(e, "bytes")});
    }
    return out;
}

// Writes the current status into the page's widgets. It runs once while the page is built and then
// at each timer tick, so it avoids rewriting what has not changed where that would disturb the
// user.
void refreshInputStatus(const InputStatusView& view)
{
    // The temporary document lasts until the end of this statement, which is enough because t
    // keeps no references into it.
    const InputStatusTexts t = inputStatusTexts(sdi::inputJson(store(), view.inputKey));
    view.timecode->setText(t.timecode);
    view.camRec->setVisible(t.badgeShown);
    view.camRec->setToolTip(t.recording ? QStringLiteral("The camera records") : QStringLiteral("The camera does not record"));
    view.camRec->setStyleSheet(QStringLiteral("QLabel{border-radius:4px;padding:3px 8px;font-weight:700;%1}")
                                   .arg(t.recording ? QStringLiteral("background:#E0141E;color:white;")
                                                    : QStringLiteral("background:#5A6068;color:#D0D4D8;")));
    view.timecodes->setText(t.timecodes);
    view.signal->setText(t.signal);
    setIfChanged(view.captions, t.captions);
    setIfChanged(view.events, t.events);
    QTableWidget* table = view.packets;
    // Adjusts the row count without clearing the table, so existing cells stay and can be
    // compared. Surplus rows are removed together with their items.
    table->setRowCount(int(t.packets.size()));
    for (int r = 0; r < int(t.packets.size()); ++r) {
        for (int c = 0; c < 8; ++c) {
            // Cells are matched by position, not by packet. If the order of the packets changes,
            // the differing texts are simply overwritten.
            const QString& text = t.packets[std::size_t(r)][std::size_t(c)];
            QTableWidgetItem* item = table->item(r, c);
            // A new row has no items yet, so one is made on first use and the table owns it. An
            // existing cell with the same text is skipped; its tool tip is then right too, as it
            // depends only on the text and the column.
            if (!item) {
                item = new QTableWidgetItem;
                table->setItem(r, c, item);
            } else if (item->text() == text) {
                continue;
            }
            item->setText(text);
            // Only the last two columns, Meaning and Data, get a tool tip, since their texts can
            // be too long for the cell.
            item->setToolTip(c >= 6 ? text : QString());
        }
    }
}

// Merges the keys of patch into the input's parameters and leaves the other keys as they are. A
// null in patch is stored as null and does not remove the key.
void patchParams(const std::string& inputKey, const Json& patch)
{
    Store& show = store();
    show.patch(
        [&](ProductionState&) {
            // The input is looked up inside the patch, so a key whose input no longer exists
            // changes nothing.
            InputState* input = show.inputByKey(inputKey);
            if (!input)
                return;
            // Works on a copy and puts it back whole below. Parameters that are absent or not an
            // object start as an empty object, since setting a key on another JSON type would
            // throw.
            Json params = input->source.params && input->source.params->isObject() ? input->source.params->get()
                                                                                   : Json::object();
            for (const auto& [key, value] : patch.items())
                params[key] = value;
            input->source.params = JsonValue(std::move(params));
        },
        true);
}

// Builds the page in a fixed order: create the controls and set them from the store, connect them,
// fill the status once, then start the timer. The caller gets the scroll area, which owns
// everything in it.
QWidget* inputPage(const std::string& inputKey)
{
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setProperty("light", true);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);

    layout->addWidget(sectionHeader(QStringLiteral("Capture")));
    auto* read = new QComboBox;
    read->addItem(QStringLiteral("Auto"), QStringLiteral("Auto"));
    read->addItem(QStringLiteral("Everything (10-bit capture on older cards)"), QStringLiteral("Everything"));
    read->addItem(QStringLiteral("Timecode only"), QStringLiteral("Timecode"));
    const int readAt = read->findData(QString::fromStdString(sdi::inputDataMode(store(), inputKey)));
    // A stored mode that is not in the list gives -1 and falls back to the first entry, Auto. This
    // only affects the display; the stored value stays until the user picks one.
    read->setCurrentIndex(readAt >= 0 ? readAt : 0);
    auto* camera = new QSpinBox;
    camera->setRange(0, 254);
    // The special text replaces the lowest value of the range, so 0 reads "None". Raising the
    // minimum would move the word to another number.
    camera->setSpecialValueText(QStringLiteral("None"));
    camera->setValue(sdi::cameraNumberOf(store(), inputKey));
    auto* captureRow = pageRow(8);
    captureRow->addWidget(new QLabel(QStringLiteral("Read")));
    captureRow->addWidget(read);
    captureRow->addSpacing(16);
    captureRow->addWidget(new QLabel(QStringLiteral("Blackmagic camera number")));
    captureRow->addWidget(camera);
    captureRow->addStretch();
    layout->addLayout(captureRow);
    layout->addWidget(helpLabel(QStringLiteral(
        "Auto reads every ancillary packet unless the card has them only in 10-bit frames (older DeckLink models); then "
        "only the timecode, keeping the 8-bit zero-copy path. The camera number is the camera ID this input's camera "
        "has: it gets its tally and camera control over the SDI return feed (Settings \u25B8 DeckLink \u25B8 SDI "
        "Data).")));

    layout->addWidget(sectionHeader(QStringLiteral("On the Input Tile")));
    auto* camRec = new QCheckBox(QStringLiteral("CAM REC"));
    camRec->setToolTip(QStringLiteral("Top left of the input's tile: red while the camera records itself (to its own "
                                      "card), grey while it does not"));
    // Until the user changes them, the badge and the timecode are on and the blinking is off. The
    // defaults are only shown here, not written to the parameters.
    camRec->setChecked(paramFlag(inputKey, "sdiTileCamRec", true));
    auto* blink = new QCheckBox(QStringLiteral("Grey CAM REC blinks"));
    blink->setToolTip(QStringLiteral("The grey CAM REC (camera not recording) blinks, so a camera that should record "
                                     "but does not catches the eye"));
    blink->setChecked(paramFlag(inputKey, "sdiTileCamRecBlink", false));
    auto* tileTimecode = new QCheckBox(QStringLiteral("Timecode"));
    tileTimecode->setToolTip(QStringLiteral("Top right of the input's tile: the camera's timecode"));
    tileTimecode->setChecked(paramFlag(inputKey, "sdiTileTimecode", true));
    auto* tileRow = pageRow(14);
    tileRow->addWidget(camRec);
    tileRow->addWidget(blink);
    tileRow->addWidget(tileTimecode);
    tileRow->addStretch();
    layout->addLayout(tileRow);
    auto* from = new QComboBox;
    from->addItem(QStringLiteral("Recording flag in the timecode (SDI REC trigger)"), QStringLiteral("Flag"));
    from->addItem(QStringLiteral("Running timecode (camera set to Rec Run)"), QStringLiteral("Timecode"));
    const int fromAt = from->findData(paramText(inputKey, "sdiCamRecFrom", QStringLiteral("Flag")));
    // An unknown stored text selects the first entry, the recording flag, which is also the
    // default.
    from->setCurrentIndex(fromAt >= 0 ? fromAt : 0);
    auto* fromRow = pageRow(8);
    fromRow->addWidget(new QLabel(QStringLiteral("CAM REC from")));
    fromRow->addWidget(from);
    fromRow->addStretch();
    layout->addLayout(fromRow);
    layout->addWidget(helpLabel(QStringLiteral(
        "Shown when the signal brings a timecode. Blackmagic cameras and others with an SDI REC trigger set a recording "
        "flag in the timecode; for a camera without one, set its timecode to Rec Run (it then runs only while the "
        "camera records) and pick Running timecode. Settings \u25B8 DeckLink \u25B8 SDI Data turns the badges on or "
        "off for every input.")));

    // Collects the key and the widgets to refresh. The timer's handler takes a copy, so every
    // pointer has to be set before the connection is made at the end.
    InputStatusView view{inputKey};
    layout->addWidget(sectionHeader(QStringLiteral("Timecode")));
    view.timecode = new QLabel(QStringLiteral("\u2014"));
    view.timecode->setObjectName(QStringLiteral("sdiInputTimecode"));
    view.timecode->setStyleSheet(
        QStringLiteral("font-family:Menlo,Consolas,monospace;font-size:26px;font-weight:600;color:#1C2833;"));
    view.timecode->setTextInteractionFlags(Qt::TextSelectableByMouse);
    view.camRec = new QLabel;
    view.camRec->setObjectName(QStringLiteral("sdiInputCamRec"));
    view.camRec->setAlignment(Qt::AlignCenter);
    view.camRec->setMinimumWidth(90);
    // The text is set once; the refresh changes only visibility, colours and tool tip.
    view.camRec->setText(QStringLiteral("CAM REC"));
    auto* timecodeRow = pageRow(14);
    timecodeRow->addWidget(view.timecode);
    timecodeRow->addWidget(view.camRec);
    timecodeRow->addStretch();
    layout->addLayout(timecodeRow);
    view.timecodes = new QLabel;
    view.timecodes->setStyleSheet(QStringLiteral("font-family:Menlo,Consolas,monospace;"));
    view.timecodes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(view.timecodes);
    layout->addWidget(sectionHeader(QStringLiteral("Signal")));
    view.signal = new QLabel;
    view.signal->setObjectName(QStringLiteral("sdiInputSignal"));
    view.signal->setWordWrap(true);
    view.signal->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(view.signal);
    layout->addWidget(sectionHeader(QStringLiteral("Captions and subtitles")));
    view.captions = logView(54);
    layout->addWidget(view.captions);
    layout->addWidget(sectionHeader(QStringLiteral("SCTE-104, AFD, tally, camera control")));
    view.events = logView(54);
    layout->addWidget(view.events);
    layout->addWidget(sectionHeader(QStringLiteral("Ancillary packets")));
    // The eight columns also appear in the header labels, in the loop of refreshInputStatus and in
    // the list built by inputStatusTexts. A new column has to be added in all of them, in the same
    // place.
    view.packets = new QTableWidget(0, 8);
    view.packets->setHorizontalHeaderLabels({QStringLiteral("DID SDID"), QStringLiteral("Packet"),
                                             QStringLiteral("Standard"), QStringLiteral("Lines"), QStringLiteral("Per s"),
                                             QStringLiteral("Count"), QStringLiteral("Meaning"), QStringLiteral("Data")});
    view.packets->verticalHeader()->hide();
    view.packets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.packets->setSelectionBehavior(QAbstractItemView::SelectRows);
    view.packets->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view.packets->horizontalHeader()->setStretchLastSection(true);
    view.packets->verticalHeader()->setDefaultSectionSize(20);
    view.packets->setMinimumHeight(170);
    layout->addWidget(view.packets, 1);
    layout->addWidget(helpLabel(QStringLiteral(
        "Functions: DeckLinkCaption, DeckLinkSpliceStart / End, DeckLinkAFD, DeckLinkAncSend, DeckLinkCameraControl, "
        "DeckLinkTimecodeMode. API: /api/kavren \u2192 sdi, /sdi/input/<key>. Data source \"SDI Data\" for titles.")));

    // Built without writing: the controls connect now.
    QObject::connect(read, &QComboBox::activated, content, [inputKey, read](int) {
        patchParams(inputKey, {{"sdiData", read->currentData().toString().toStdString()}});
    });
    // valueChanged also fires when code sets the value, so the number from the store had to be set
    // before this connection. The same holds for toggled on the check boxes below.
    QObject::connect(camera, &QSpinBox::valueChanged, content,
                     [inputKey](int value) { sdi::setCameraNumber(store(), inputKey, value); });
    QObject::connect(camRec, &QCheckBox::toggled, content,
                     [inputKey](bool on) { patchParams(inputKey, {{"sdiTileCamRec", on}}); });
    QObject::connect(blink, &QCheckBox::toggled, content,
                     [inputKey](bool on) { patchParams(inputKey, {{"sdiTileCamRecBlink", on}}); });
    QObject::connect(tileTimecode, &QCheckBox::toggled, content,
                     [inputKey](bool on) { patchParams(inputKey, {{"sdiTileTimecode", on}}); });
    // activated reports only a choice by the user. The data of the entry is saved, not its label,
    // so labels can be reworded without touching stored settings.
    QObject::connect(from, &QComboBox::activated, content, [inputKey, from](int) {
        patchParams(inputKey, {{"sdiCamRecFrom", from->currentData().toString().toStdString()}});
    });

    // Fills the page at once instead of leaving it blank for the first 250 ms. It has to come
    // after the badge is in the page's layout, because showing a widget without a parent opens it
    // as a window of its own.
    refreshInputStatus(view);
    // As a child of content, the timer is deleted along with the labels and views that its handler
    // writes to.
    auto* timer = new QTimer(content);
    QObject::connect(timer, &QTimer::timeout, content, [view] { refreshInputStatus(view); });
    timer->start(kRefreshMs);
    area->setWidget(content);
    return area;
}

}  // namespace kvn::sdiui

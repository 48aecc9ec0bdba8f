// The Source panel of a video-call input: host a call or connect to one,
// the connection's status, the password and guest link, what goes back to
// the other side and the quality of the pictures each way. It refreshes the
// whole window every second, as the call's status changes without a store
// change.
#include "app/call_hooks.h"
#include "engine/engine.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "ui/inputsettings/input_settings_window.h"
#include "ui/inputsettings/quiet_setters.h"
#include "ui/kit/settings_widgets.h"
#include "ui/windows/message_boxes.h"

#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <string_view>

namespace kvn {

namespace {

constexpr const char* kCallResolutions[] = {"1920x1080", "1280x720", "960x540", "854x480", "640x360", "426x240"};
// A combo's item index is also the index into this array and the next; the edit handlers look the
// number up that way, so the combos must keep the arrays' order.
constexpr int kCallBitRates[] = {150, 300, 500, 800, 1200, 1500, 2000, 3000, 4000, 6000, 8000};
constexpr int kCallFrameRates[] = {15, 25, 30, 50, 60};
constexpr const char* kReturnVideo[] = {"Output 1", "Output 2", "Output 3", "Output 4", "None"};
// The spaced bus names are for display. The function call and the stored record use them without
// the space, as in "BusC".
constexpr const char* kReturnAudio[] = {"Master", "Bus A", "Bus B", "Bus C", "Bus D",
                                        "Bus E",  "Bus F", "Bus G", "Headphones"};
// Compared with the record's tab, which is stored from the mode combo's text, so the two spellings
// must stay the same. Any other tab, an empty one too, counts as hosting.
constexpr std::string_view kConnectMode = "Connect to Call";

template <std::size_t N>
QComboBox* callTextCombo(const char* const (&items)[N], QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    for (const char* item : items)
        combo->addItem(QString::fromUtf8(item));
    return combo;
}

// The item text is the format with the number filled in, such as "500 Kbps". The refresher builds
// the same text to select an item, so a changed format has to change there too.
template <std::size_t N>
QComboBox* callNumberCombo(const int (&items)[N], const char* format, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    for (const int item : items)
        combo->addItem(QString::fromUtf8(format).arg(item));
    return combo;
}

// The record an edit works on, made with the service's defaults when absent.
CallSource& callOf(InputState& in)
{
    if (!in.source.call)
        in.source.call = CallSource{};
    // The reference points into the input's own optional, so it is good only while that input
    // exists and its call is not replaced.
    return *in.source.call;
}

// "BusC" as the combo shows it.
QString shownAudioSource(const std::string& stored)
{
    // Only "Bus" plus one character gets a space: "BusC" becomes "Bus C". "Master" and an already
    // spaced "Bus C", which has five characters, pass unchanged.
    const QString text = QString::fromStdString(stored);
    if (text.startsWith(QStringLiteral("Bus")) && text.size() == 4)
        return QStringLiteral("Bus ") + text.at(3);
    return text;
}

QString fromHook(const std::function<std::string()>& hook)
{
    // Calling an empty std::function throws, so a hook that nobody has set is read as empty text.
    return hook ? QString::fromStdString(hook()) : QString();
}

// Picks the status line in order: a live connection wins in both modes, then a host without a
// guest is waiting, and last a connecting input shows what the service reports, or "Not connected"
// if it reports nothing.
QString callStatusText(const CallSource& call, const std::string& inputKey)
{
    if (call.connected)
        return QStringLiteral("Connected: ") + QString::fromStdString(call.guestName);
    if (call.tab != kConnectMode)
        return QStringLiteral("Waiting for guest (black until a guest joins)");
    const QString status =
        call::inputStatusHook ? QString::fromStdString(call::inputStatusHook(inputKey)) : QString();
    return status.isEmpty() ? QStringLiteral("Not connected") : status;
}

}  // namespace

void InputSettingsWindow::buildCallSection(QGroupBox* box)
{
    // The cast is unchecked, so the caller must pass a box that already has a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(box->layout());
    // Each call appends a new grid below the previous one. The stretch goes to the empty column 4,
    // which keeps the used columns 0 to 3 together at the left.
    const auto grid = [&] {
        auto* g = new QGridLayout;
        g->setHorizontalSpacing(10);
        g->setColumnStretch(4, 1);
        layout->addLayout(g);
        return g;
    };
    const auto label = [box](const QString& text) { return new QLabel(text, box); };

    QGridLayout* settings = grid();
    auto* mode = new QComboBox(box);
    mode->addItems({QStringLiteral("Host a Call"), QStringLiteral("Connect to Call")});
    auto* callId = label({});
    callId->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The refresher sets this label with bold markup, so every outside text put into it has to be
    // escaped first.
    callId->setTextFormat(Qt::RichText);
    settings->addWidget(label(QStringLiteral("Mode")), 0, 0);
    settings->addWidget(mode, 0, 1);
    settings->addWidget(callId, 0, 2, 1, 2);
    struct ConnectRow {
        const char* caption;
        const char* placeholder;
    };
    // The row order is a contract: index 0 is the call ID, 1 the password and 2 the name, both in
    // the edit handlers and in the refresher.
    constexpr ConnectRow kConnectRows[] = {{"Call ID / Address", "Call ID, or IP:port for a direct call"},
                                           {"Password", "password of its Video Call input"},
                                           {"Your Name", "name the other Kavren shows"}};
    std::array<QLineEdit*, 3> connectFields{};
    // Collects captions as well as fields, so a mode change hides whole rows and leaves no caption
    // behind.
    std::vector<QWidget*> connectWidgets;
    for (int i = 0; i < 3; ++i) {
        QLabel* caption = label(QString::fromUtf8(kConnectRows[i].caption));
        connectFields[i] = new QLineEdit(box);
        connectFields[i]->setPlaceholderText(QString::fromUtf8(kConnectRows[i].placeholder));
        settings->addWidget(caption, i + 1, 0);
        settings->addWidget(connectFields[i], i + 1, 1);
        connectWidgets.insert(connectWidgets.end(), {caption, connectFields[i]});
    }
    // The host's password is read out to guests; the one typed to join a call is not shown.
    connectFields[1]->setEchoMode(QLineEdit::Password);

    QGridLayout* status = grid();
    auto* statusText = label({});
    auto* passwordLabel = label(QStringLiteral("Password"));
    auto* password = new QLineEdit(box);
    password->setReadOnly(true);
    auto* guestLink = new QLineEdit(box);
    guestLink->setReadOnly(true);
    auto* copyLink = new QPushButton(QStringLiteral("Copy Guest Link"), box);
    QComboBox* returnVideo = callTextCombo(kReturnVideo, box);
    QComboBox* returnAudio = callTextCombo(kReturnAudio, box);
    auto* mixMinus = label(QStringLiteral("automatic mix-minus: the guest never hears themselves"));
    mixMinus->setStyleSheet(QStringLiteral("color:#555;"));
    auto* sentHeading = label(QStringLiteral("Sent to the guest"));
    sentHeading->setStyleSheet(QStringLiteral("font-weight:600;"));
    auto* receivedHeading = label(QStringLiteral("Received from the guest"));
    receivedHeading->setStyleSheet(QStringLiteral("font-weight:600;"));
    auto* sentCaption = label(QStringLiteral("Resolution"));
    auto* receivedCaption = label(QStringLiteral("Resolution"));
    // Sent, then received: resolution, bit rate, frame rate.
    const std::array<QComboBox*, 6> quality{callTextCombo(kCallResolutions, box), callNumberCombo(kCallBitRates, "%1 Kbps", box),
                                            callNumberCombo(kCallFrameRates, "%1 fps", box), callTextCombo(kCallResolutions, box),
                                            callNumberCombo(kCallBitRates, "%1 Kbps", box),
                                            callNumberCombo(kCallFrameRates, "%1 fps", box)};
    status->addWidget(label(QStringLiteral("Status")), 0, 0);
    status->addWidget(statusText, 0, 1, 1, 3);
    status->addWidget(passwordLabel, 1, 0);
    status->addWidget(password, 1, 1);
    status->addWidget(guestLink, 1, 2);
    status->addWidget(copyLink, 1, 3);
    status->addWidget(label(QStringLiteral("Return Video")), 2, 0);
    status->addWidget(returnVideo, 2, 1);
    status->addWidget(label(QStringLiteral("Return Audio")), 3, 0);
    status->addWidget(returnAudio, 3, 1);
    status->addWidget(mixMinus, 3, 2, 1, 2);
    status->addWidget(sentHeading, 4, 0, 1, 2);
    status->addWidget(sentCaption, 5, 0);
    status->addWidget(receivedHeading, 6, 0, 1, 2);
    status->addWidget(receivedCaption, 7, 0);
    // The first three combos go to row 5 for the sent side and the other three to row 7 for the
    // received side, each in columns 1 to 3.
    for (int i = 0; i < 3; ++i) {
        status->addWidget(quality[i], 5, i + 1);
        status->addWidget(quality[i + 3], 7, i + 1);
    }
    // Shown while hosting. The heading for the sent side is left out because it stays visible in
    // both modes and only changes its text; status and the two return rows stay as well.
    std::vector<QWidget*> hostWidgets{passwordLabel, password,     guestLink,       copyLink,
                                      receivedHeading, sentCaption, receivedCaption};
    hostWidgets.insert(hostWidgets.end(), quality.begin(), quality.end());

    auto* reconnect = new QPushButton(QStringLiteral("Reconnect guest"), box);
    reconnect->setObjectName(QStringLiteral("callReconnect"));
    auto* reconnectRow = hbox();
    reconnectRow->addWidget(reconnect);
    reconnectRow->addStretch(1);
    layout->addLayout(reconnectRow);

    // The label owns the timer, so the refreshes end when this panel's widgets are destroyed, even
    // if the window lives on.
    auto* timer = new QTimer(statusText);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &InputSettingsWindow::refresh);
    timer->start();

    // ---- The user's changes.
    const auto editCall = [this](std::function<void(CallSource&)> change) {
        edit([change = std::move(change)](InputState& in) { change(callOf(in)); });
    };
    // textActivated is sent for the user's choice, not when code selects an item, so the refresh
    // each second does not come back as an edit.
    connect(mode, &QComboBox::textActivated, this,
            [editCall](const QString& text) { editCall([tab = text.toStdString()](CallSource& c) { c.tab = tab; }); });
    // Stored on Return or when the field loses focus, not at each keystroke. Spaces inside the ID
    // are dropped too, so an ID typed as "123 456" is stored as "123456".
    connect(connectFields[0], &QLineEdit::editingFinished, this, [editCall, field = connectFields[0]] {
        editCall([id = field->text().remove(QLatin1Char(' ')).toStdString()](CallSource& c) { c.connectId = id; });
    });
    // Unlike the call ID, the password is trimmed at its ends only, as a space in the middle may
    // belong to it.
    connect(connectFields[1], &QLineEdit::editingFinished, this, [editCall, field = connectFields[1]] {
        editCall([text = field->text().trimmed().toStdString()](CallSource& c) { c.connectPassword = text; });
    });
    connect(connectFields[2], &QLineEdit::editingFinished, this, [editCall, field = connectFields[2]] {
        editCall([text = field->text().trimmed().toStdString()](CallSource& c) { c.name = text; });
    });
    // Copies the text the field shows, so the clipboard gets the link of the latest refresh.
    connect(copyLink, &QPushButton::clicked, this, [guestLink] {
        QGuiApplication::clipboard()->setText(guestLink->text());
        showToast(QStringLiteral("Guest link copied"), 2500);
    });
    // The return sources go out as function calls instead of record edits; their combos are set
    // again from the record at the next refresh.
    connect(returnVideo, &QComboBox::textActivated, this, [this](const QString& text) {
        engine_.tryExecute(makeFunctionCall("VideoCallVideoSource", inputKey, text.toStdString()));
    });
    connect(returnAudio, &QComboBox::textActivated, this, [this](const QString& text) {
        // The reverse of shownAudioSource: "Bus C" is sent as "BusC". The copy is needed because
        // remove() changes the string it works on and the signal's text is const.
        engine_.tryExecute(
            makeFunctionCall("VideoCallAudioSource", inputKey, QString(text).remove(QLatin1Char(' ')).toStdString()));
    });
    using TextField = std::string CallSource::*;
    using NumberField = int CallSource::*;
    // In these three arrays index 0 is the side sent to the guest and index 1 the side received
    // from the guest, matching the two halves of the quality combos.
    const std::array<TextField, 2> resolutions{&CallSource::returnResolution, &CallSource::guestResolution};
    const std::array<NumberField, 2> rates{&CallSource::returnKbps, &CallSource::guestKbps};
    const std::array<NumberField, 2> fps{&CallSource::returnFps, &CallSource::guestFps};
    // Each side has three combos in a row, so side 1 starts at quality[3]: resolution at 3, bit
    // rate at 4 and frame rate at 5.
    for (int side = 0; side < 2; ++side) {
        // The member pointer is copied into the handler because the loop variable is gone by the
        // time the signal arrives. It names the one field this combo writes.
        connect(quality[side * 3], &QComboBox::textActivated, this, [editCall, field = resolutions[side]](const QString& t) {
            editCall([field, text = t.toStdString()](CallSource& c) { c.*field = text; });
        });
        // The number comes from the array by index, not from parsing the text: the third item,
        // index 2, stores 500.
        connect(quality[side * 3 + 1], &QComboBox::activated, this, [editCall, field = rates[side]](int i) {
            editCall([field, value = kCallBitRates[i]](CallSource& c) { c.*field = value; });
        });
        connect(quality[side * 3 + 2], &QComboBox::activated, this, [editCall, field = fps[side]](int i) {
            editCall([field, value = kCallFrameRates[i]](CallSource& c) { c.*field = value; });
        });
    }
    connect(reconnect, &QPushButton::clicked, this,
            [this] { engine_.tryExecute(makeFunctionCall("VideoCallReconnect", inputKey)); });

    // ---- From the store and the call service.
    onRefresh([=, this](const InputState& in) {
        if (!in.source.call)
            return;  // the first edit makes the record
        // Refers to the record inside the input passed in, so it is used within this refresh and
        // not kept.
        const CallSource& c = *in.source.call;
        const bool connectMode = c.tab == kConnectMode;
        // Maps the tab to one of the two items instead of showing it as stored, so an unknown tab
        // appears as hosting, in line with connectMode.
        setComboData(mode, connectMode ? QStringLiteral("Connect to Call") : QStringLiteral("Host a Call"));
        // Exactly one of the two groups is visible after these loops, since both depend on the
        // same flag.
        for (QWidget* widget : connectWidgets)
            widget->setVisible(connectMode);
        for (QWidget* widget : hostWidgets)
            widget->setVisible(!connectMode);
        showText(sentHeading, connectMode ? QStringLiteral("Sent to the other Kavren (it chooses the quality)")
                                          : QStringLiteral("Sent to the guest"));
        // Holds pointers to avoid copying three strings each second. The order must match
        // connectFields.
        const std::array<const std::string*, 3> typed{&c.connectId, &c.connectPassword, &c.name};
        // The refresh comes every second, so without the focus check it would wipe out what the
        // user is typing before it is stored.
        for (int i = 0; i < 3; ++i)
            if (!hasEditFocus(connectFields[i]))
                showText(connectFields[i], QString::fromStdString(*typed[i]));
        const QString id = fromHook(call::callIdHook);
        // The user's own ID matters to guests, so it is blank when connecting or when the service
        // gives none. Both values are escaped for the rich text label, and arg() fills both in one
        // pass, so a "%2" in the first is not replaced.
        showText(callId, connectMode || id.isEmpty() ? QString()
                                                     : QStringLiteral("Your Call ID: <b>%1</b> (guests: %2)")
                                                           .arg(id.toHtmlEscaped(),
                                                                fromHook(call::cloudStatusHook).toHtmlEscaped()));
        showText(statusText, callStatusText(c, inputKey));
        showText(password, QString::fromStdString(c.password));
        // The link is asked for again with the current password, so it follows a password change.
        // While the field has focus it is left alone, because setting new text would drop a
        // selection the user is making.
        if (call::guestLinkHook && !hasEditFocus(guestLink))
            showText(guestLink, QString::fromStdString(call::guestLinkHook(c.password)));
        // The record holds the unspaced bus name, so it is turned into the combo's spelling before
        // an item is looked up.
        setComboData(returnAudio, shownAudioSource(c.audioSource));
        setComboData(returnVideo, QString::fromStdString(c.videoSource));
        setComboData(quality[0], QString::fromStdString(c.returnResolution));
        // Must give the same text as callNumberCombo did for the item: 1500 becomes "1500 Kbps".
        setComboData(quality[1], QStringLiteral("%1 Kbps").arg(c.returnKbps));
        setComboData(quality[2], QStringLiteral("%1 fps").arg(c.returnFps));
        setComboData(quality[3], QString::fromStdString(c.guestResolution));
        setComboData(quality[4], QStringLiteral("%1 Kbps").arg(c.guestKbps));
        setComboData(quality[5], QStringLiteral("%1 fps").arg(c.guestFps));
        const QString reconnectText = connectMode ? QStringLiteral("Reconnect") : QStringLiteral("Reconnect guest");
        // showText has no version for buttons, so the comparison that avoids a needless update
        // every second is written out here.
        if (reconnect->text() != reconnectText)
            reconnect->setText(reconnectText);
        // A host needs a connected guest to reconnect, while the connecting side can try at any
        // time, also after its connection is lost.
        reconnect->setEnabled(connectMode || c.connected);
    });
}

}  // namespace kvn

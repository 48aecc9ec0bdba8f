/*
 * Builds the one window in which the set-up of the shared meeting is edited, checked and stored.
 * openSetup loads the stored values into a SetupForm, whose widgets the button handlers and a
 * half-second timer share. Connect and Save For Later take the same path: readForm turns the
 * widgets back into a MeetingSetup, invalid names the first broken rule, and saveSetup runs only
 * when there is none. Account and plug-in state come from elsewhere and can change while the
 * window is open, so refreshLogin polls the one and callbacks report the other.
 */
#include "meetings/zoom/windows/setup_window.h"

#include "meetings/common/windows/error_line.h"
#include "meetings/zoom/installer_window.h"
#include "meetings/zoom/meeting_setup.h"
#include "meetings/zoom/permission_texts.h"
#include "meetings/zoom/plugin_install.h"
#include "meetings/zoom/plugin_probe.h"
#include "meetings/zoom/return_feed.h"
#include "meetings/zoom/windows/invite_link.h"
#include "meetings/zoom/zoom_account.h"
#include "meetings/zoom/zoom_rest.h"
#include "ui/kit/labels.h"
#include "ui/kit/settings_widgets.h"
#include "ui/main/main_window.h"
#include "ui/windows/window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace kvn::zoom {

namespace {

// The length is passed along, so the conversion doesn't depend on a terminating null.
QString zoomHostText() { return QString::fromUtf8(kZoomHost.data(), qsizetype(kZoomHost.size())); }

// The window's widgets, shared by its handlers through a shared_ptr. The window owns the widgets
// and the form only points at them, so handlers that hold the form create no ownership cycle.
struct SetupForm {
    // The set-up as it was loaded. readForm starts from it, so a value that has no widget here
    // survives a save.
    MeetingSetup stored;
    QRadioButton* hostMeeting = nullptr;
    QRadioButton* join = nullptr;
    QComboBox* meetings = nullptr;
    QLineEdit* id = nullptr;
    QLineEdit* password = nullptr;
    QLineEdit* name = nullptr;
    QComboBox* capture = nullptr;
    QComboBox* resolution = nullptr;
    QComboBox* video = nullptr;
    QComboBox* audio = nullptr;
    QComboBox* microphone = nullptr;
    QCheckBox* hifi = nullptr;
    QCheckBox* echo = nullptr;
    QCheckBox* stereo = nullptr;
    QCheckBox* simulate = nullptr;
    QCheckBox* black = nullptr;
    QLabel* error = nullptr;
    QLabel* login = nullptr;
    QPushButton* logIn = nullptr;
    QPushButton* logOut = nullptr;
    QPushButton* refresh = nullptr;
};

// Turns null by itself when the window is destroyed; openSetup sets it through the reference.
QPointer<Window>& openSetupWindow()
{
    static QPointer<Window> window;
    return window;
}

QStringList texts(const std::vector<std::string>& items)
{
    QStringList list;
    for (const std::string& item : items)
        list << QString::fromStdString(item);
    return list;
}

// The item texts are also the stored values: readForm saves the current text and the next opening
// selects by it. Rewording an item therefore stops older set-ups from matching it.
QComboBox* combo(const QStringList& items, const std::string& current)
{
    QComboBox* box = makeCombo(items);
    selectComboData(box, QString::fromStdString(current));
    return box;
}

// Turns the widgets back into a set-up without checking it; that is left to invalid. It has to run
// while the window is still visible, because the simulated meeting's check box counts only then.
MeetingSetup readForm(const SetupForm& f)
{
    MeetingSetup s = f.stored;
    s.type = f.hostMeeting->isChecked() ? "Host" : "Join";
    // Drops everything but digits, so "123 4567 8901" is stored as 12345678901 and the length
    // check in invalid counts digits only.
    s.id = f.id->text().remove(QRegularExpression(QStringLiteral("[^0-9]"))).toStdString();
    s.password = f.password->text().trimmed().toStdString();
    // The ID is the item's data, not its text. An empty list gives an empty ID, which invalid
    // refuses for a hosted meeting.
    s.hostId = f.meetings->count() ? f.meetings->currentData().toString().toStdString() : std::string();
    // Takes the ID off the end of the item's text: "Weekly (Team) (85212345678)" gives "Weekly
    // (Team)". The pattern is tied to the end and wants digits, so brackets within the topic stay.
    s.hostTopic = s.hostId.empty() ? std::string()
                                   : f.meetings->currentText()
                                         .remove(QRegularExpression(QStringLiteral("\\s*\\(\\d+\\)$")))
                                         .toStdString();
    const QString name = f.name->text().trimmed();
    // A name of nothing but spaces counts as empty and falls back to the default.
    s.name = name.isEmpty() ? "Kavren" : name.toStdString();
    s.capture = f.capture->currentText().toStdString();
    s.resolution = f.resolution->currentText().toStdString();
    s.videoSource = f.video->currentText().toStdString();
    s.audioSource = f.audio->currentText().toStdString();
    // Relies on the order of the items in openSetup, where original sound comes first.
    s.originalSound = f.microphone->currentIndex() == 0;
    s.hifiMusic = f.hifi->isChecked();
    s.echoCancel = f.echo->isChecked();
    s.stereo = f.stereo->isChecked();
    // isVisible is false for a hidden box and also once the window is closed, so a tick that the
    // user can't see is not stored.
    s.simulate = f.simulate->isVisible() && f.simulate->isChecked();
    s.blackCards = f.black->isChecked();
    return s;
}

// The first rule the set-up breaks; empty when it can be stored. The
// meeting first: what the user typed is answered before a missing input.
QString invalid(const MeetingSetup& s)
{
    // Only the chosen type's fields are checked: a half-typed ID such as 12345678, with 8 digits,
    // blocks joining but not hosting.
    if (s.type == "Join" && (s.id.size() < 9 || s.id.size() > 11))
        return QStringLiteral("The Meeting ID is 9 to 11 digits.");
    if (s.type == "Host" && s.hostId.empty())
        return QStringLiteral("Choose one of your meetings (Refresh), or schedule one on ") + zoomHostText() +
               QStringLiteral(".");
    if (zoomInputKeys().empty())
        return QStringLiteral("Add a Zoom input first.");
    return {};
}

// Sets the login text and what the account state allows. It runs on each timer tick and when the
// simulated check box changes, so it touches only the text and the enabled state, never a choice
// the user made.
void refreshLogin(SetupForm& f)
{
    const AccountStatus s = accountStatus();
    f.login->setText(loginStatusText());
    f.logIn->setEnabled(!s.busy && !s.loggedIn);
    // Log Out stays available during a pending login, while Log In is off so that a second one
    // can't be started on top.
    f.logOut->setEnabled(s.loggedIn || s.busy);
    f.refresh->setEnabled(s.loggedIn);
    f.meetings->setEnabled(s.loggedIn);
    // Disabling the radio button leaves it checked, so a stored hosted meeting stays chosen while
    // nobody is logged in.
    f.hostMeeting->setEnabled(s.loggedIn || f.simulate->isChecked());
}

// Asks for the account's meetings and fills the combo box when the answer arrives.
void listInto(SetupForm& f)
{
    f.error->setText(QStringLiteral("Loading your meetings\u2026"));
    // The answer may come after the window is gone, so the callback holds guarded pointers to the
    // three widgets it needs and not the form, which was passed by reference.
    listMeetings([box = QPointer<QComboBox>(f.meetings), error = QPointer<QLabel>(f.error),
                  hostMeeting = QPointer<QRadioButton>(f.hostMeeting)](const std::vector<HostedMeeting>& meetings,
                                                                       const std::string& failure) {
        if (!box || !error || !hostMeeting)
            return;  // the window closed meanwhile
        meeting::showError(error, QString::fromStdString(failure));
        // Remembered by ID, because clearing the box loses the selection and a refreshed list may
        // have another order or a changed topic.
        const QString current = box->currentData().toString();
        box->clear();
        for (const HostedMeeting& m : meetings)
            box->addItem(QString::fromStdString(m.topic) + QStringLiteral(" (") + QString::fromStdString(m.id) +
                             QStringLiteral(")"),
                         QString::fromStdString(m.id));
        // If the earlier meeting is no longer listed, the first entry stays selected, as Qt picks
        // it when an empty box is filled.
        if (const int at = box->findData(current); at >= 0)
            box->setCurrentIndex(at);
        // Three outcomes: a failure keeps its own message, an empty list explains where to
        // schedule a meeting, and a list with entries switches the form to hosting.
        if (failure.empty() && meetings.empty())
            meeting::showError(error, QStringLiteral("No upcoming meetings: schedule one on ") + zoomHostText() +
                                          QStringLiteral(", then Refresh."));
        else if (failure.empty())
            hostMeeting->setChecked(true);
    });
}

// Plain text is forced because QLabel otherwise guesses the format, and account names or error
// messages containing tags would be rendered as markup.
QLabel* plainLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

// The first state that applies wins: a pending login, then the account, then the service's last
// message, then the general hint. A message is therefore not shown while logged in.
QString loginStatusText()
{
    const AccountStatus s = accountStatus();
    if (s.busy)
        return QStringLiteral("Waiting for the Zoom login in your browser\u2026");
    // With both parts known this reads "Logged in as Ann (ann's address)"; without a name it says
    // "Zoom user", and without an address the brackets are left out.
    if (s.loggedIn)
        return QStringLiteral("Logged in as ") +
               (s.name.empty() ? QStringLiteral("Zoom user") : QString::fromStdString(s.name)) +
               (s.email.empty() ? QString() : QStringLiteral(" (") + QString::fromStdString(s.email) + QStringLiteral(")"));
    if (!s.message.empty())
        return QString::fromStdString(s.message);
    return QStringLiteral("Not logged in: Connect opens the Zoom login in your browser first");
}

// Describes the plug-in in one line, from the capabilities known at the moment of the call.
QString pluginStatusText()
{
    const PluginCaps c = pluginCaps();
    // Asked before the found flag, so that a search still running is not reported as a missing
    // plug-in.
    if (probePending())
        return QStringLiteral("Looking for the Zoom Plugin\u2026");
    if (!c.found)
        return QStringLiteral("Zoom Plugin for Kavren is not installed");
    // Both values go into one arg call, which fills the places in a single pass; a "%2" inside the
    // version text would not be replaced.
    return QStringLiteral("Zoom Plugin %1 \u00b7 %2")
        .arg(QString::fromStdString(c.plugin),
             c.sdk.empty() ? QStringLiteral("no Zoom SDK (simulated meetings only)")
                           : QStringLiteral("Zoom Meeting SDK ") + QString::fromStdString(c.sdk));
}

QLabel* infoBadge(const QString& text)
{
    return infoMark(QColor(QStringLiteral("#2D8CFF")), text);
}

QLabel* hintLabel(const QString& text)
{
    auto* label = plainLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#555;font-size:12px;"));
    return label;
}

// Shows the set-up of the given input, or of the first Zoom input for an empty key. If the window
// is already open it is only raised: the key is ignored and unsaved entries stay.
void openSetup(const std::string& inputKey)
{
    // A window closed but not yet deleted is not raised: a new one is built.
    if (Window* open = openSetupWindow(); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    std::string key = inputKey;
    // Without any Zoom input the key stays empty. The window still opens, and invalid then refuses
    // to store.
    if (key.empty() && !zoomInputKeys().empty())
        key = zoomInputKeys().front();
    auto f = std::make_shared<SetupForm>();
    f->stored = setupForInput(key);
    // Refers into the form, which the handlers below keep alive; the widgets are filled from it.
    const MeetingSetup& s = f->stored;

    auto* window = new Window(QStringLiteral("Zoom Setup"), 620, 0, MainWindow::instance(), true);
    openSetupWindow() = window;
    auto* page = new QWidget;
    page->setProperty("light", true);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    window->bodyLayout->addWidget(page);

    auto* title = new QHBoxLayout;
    title->setSpacing(12);
    auto* wordmark = new QLabel(QStringLiteral("zoom"));
    wordmark->setObjectName(QStringLiteral("zoomWordmark"));
    wordmark->setStyleSheet(QStringLiteral("font-size:30px;font-weight:800;color:#2D8CFF;"));
    title->addWidget(wordmark);
    title->addWidget(hintLabel(QStringLiteral("One meeting at a time for all Zoom inputs.")), 1, Qt::AlignBottom);
    layout->addLayout(title);

    auto* loginRow = new QHBoxLayout;
    loginRow->setSpacing(6);
    loginRow->addWidget(new QLabel(QStringLiteral("Login")));
    loginRow->addSpacing(8);
    f->login = plainLabel(QString());
    f->login->setWordWrap(true);
    f->login->setObjectName(QStringLiteral("zoomLoginStatus"));
    loginRow->addWidget(f->login, 1);
    f->logIn = new QPushButton(QStringLiteral("Log In"));
    f->logOut = new QPushButton(QStringLiteral("Log Out"));
    loginRow->addWidget(f->logIn);
    loginRow->addWidget(f->logOut);
    layout->addLayout(loginRow);

    // This variable shares its name with the namespace used for showError below. That works
    // because a name before :: is never looked up as a variable.
    auto* meeting = new QGridLayout;
    meeting->setHorizontalSpacing(8);
    meeting->setVerticalSpacing(6);
    meeting->setColumnStretch(2, 1);
    f->hostMeeting = new QRadioButton(QStringLiteral("Host a Meeting"));
    f->join = new QRadioButton(QStringLiteral("Join a Meeting"));
    auto* event = new QRadioButton(QStringLiteral("Join Event"));
    // Being disabled, it can't be chosen, so readForm needs to tell only hosting from joining.
    event->setEnabled(false);
    auto* group = new QButtonGroup(window);
    for (QRadioButton* r : {f->hostMeeting, f->join, event})
        group->addButton(r);
    (s.type == "Host" ? f->hostMeeting : f->join)->setChecked(true);
    f->meetings = new QComboBox;
    // The stored meeting is listed at once, so it can be seen and saved again without a Refresh.
    // Its ID goes into the item's data, where readForm and listInto look for it.
    if (!s.hostId.empty())
        f->meetings->addItem(s.hostTopic.empty() ? QString::fromStdString(s.hostId)
                                                 : QString::fromStdString(s.hostTopic) + QStringLiteral(" (") +
                                                       QString::fromStdString(s.hostId) + QStringLiteral(")"),
                             QString::fromStdString(s.hostId));
    f->refresh = new QPushButton(QStringLiteral("Refresh"));
    f->id = new QLineEdit(QString::fromStdString(s.id));
    f->id->setPlaceholderText(QStringLiteral("Meeting ID"));
    f->password = new QLineEdit(QString::fromStdString(s.password));
    f->password->setPlaceholderText(QStringLiteral("Passcode"));
    auto* paste = new QPushButton(QStringLiteral("Paste Invite Link"));
    meeting->addWidget(f->hostMeeting, 0, 0);
    meeting->addWidget(f->meetings, 0, 1, 1, 2);
    meeting->addWidget(f->refresh, 0, 3);
    meeting->addWidget(f->join, 1, 0);
    meeting->addWidget(new QLabel(QStringLiteral("Meeting ID")), 1, 1);
    meeting->addWidget(f->id, 1, 2);
    meeting->addWidget(paste, 1, 3);
    meeting->addWidget(new QLabel(QStringLiteral("Password")), 2, 1);
    meeting->addWidget(f->password, 2, 2);
    meeting->addWidget(event, 3, 0);
    auto* eventRow = new QHBoxLayout;
    eventRow->setSpacing(6);
    eventRow->addWidget(hintLabel(QStringLiteral("Not supported yet")));
    eventRow->addWidget(infoBadge(QStringLiteral("Zoom Events are not supported yet: run the event in the Zoom app and "
                                                 "join its session as a meeting.")));
    eventRow->addStretch();
    meeting->addLayout(eventRow, 3, 1, 1, 3);
    layout->addLayout(meeting);

    auto* options = new QGridLayout;
    options->setHorizontalSpacing(8);
    options->setVerticalSpacing(6);
    options->setColumnStretch(3, 1);
    f->name = new QLineEdit(QString::fromStdString(s.name));
    f->capture = combo({QStringLiteral("Recording"), QStringLiteral("Streaming")}, s.capture);
    f->resolution = combo(texts(resolutionChoices()), s.resolution);
    f->video = combo(texts(returnVideoChoices()), s.videoSource);
    f->audio = combo(texts(returnAudioChoices()), s.audioSource);
    // Index 0 has to remain original sound: the next line, readForm and microphoneMode all go by
    // the position.
    f->microphone = makeCombo({QStringLiteral("Original sound for musicians"), QStringLiteral("Noise removal (Zoom default)")});
    f->microphone->setCurrentIndex(s.originalSound ? 0 : 1);
    f->hifi = new QCheckBox(QStringLiteral("High-fidelity music mode"));
    f->echo = new QCheckBox(QStringLiteral("Echo cancellation"));
    f->stereo = new QCheckBox(QStringLiteral("Stereo audio"));
    f->hifi->setChecked(s.hifiMusic);
    f->echo->setChecked(s.echoCancel);
    f->stereo->setChecked(s.stereo);
    options->addWidget(new QLabel(QStringLiteral("Your Name")), 0, 0);
    options->addWidget(f->name, 0, 1, 1, 3);
    options->addWidget(new QLabel(QStringLiteral("Capture Mode")), 1, 0);
    options->addWidget(f->capture, 1, 1);
    options->addWidget(
        infoBadge(QStringLiteral("Recording: the host gives Kavren local recording permission (nothing is recorded on "
                                 "Zoom); Kavren asks for it by itself. So that nobody has to click: ") +
                  zoomHostText() +
                  QStringLiteral(" \u25b8 Settings \u25b8 Recording \u25b8 Record to computer files \u25b8 Who can request "
                                 "host permission to record? \u25b8 External meeting participants \u25b8 Auto approve "
                                 "their permission requests. Logged in here as the host, Kavren joins the host's "
                                 "meetings already allowed. Streaming: live streaming permission instead (nothing is "
                                 "streamed).")),
        1, 2);
    options->addWidget(new QLabel(QStringLiteral("Max Participant Resolution")), 3, 0);
    options->addWidget(f->resolution, 3, 1);
    options->addWidget(infoBadge(QStringLiteral("A ceiling: Zoom may send less (network, camera, plan). HD needs Group "
                                                "HD on the Zoom account.")),
                       3, 2);
    auto* returnTitle = new QLabel(QStringLiteral("Return Feed (to participants)"));
    returnTitle->setStyleSheet(QStringLiteral("font-weight:600;"));
    options->addWidget(returnTitle, 5, 0, 1, 3);
    options->addWidget(new QLabel(QStringLiteral("Video Source")), 6, 0);
    options->addWidget(f->video, 6, 1);
    options->addWidget(infoBadge(QStringLiteral("Automatic mix-minus: the participants never hear themselves. One "
                                                "return feed per meeting.")),
                       6, 2);
    options->addWidget(new QLabel(QStringLiteral("Audio Source")), 7, 0);
    options->addWidget(f->audio, 7, 1);
    options->addWidget(new QLabel(QStringLiteral("Microphone Mode")), 9, 0);
    options->addWidget(f->microphone, 9, 1);
    options->addWidget(
        infoBadge(QStringLiteral("How Zoom treats the return audio. Original sound sends the mix as it is (no noise "
                                 "removal or level riding); echo cancellation is only for a microphone in the same room "
                                 "as the meeting's loudspeakers. Changes apply in the meeting at once.")),
        9, 2);
    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(14);
    for (QCheckBox* box : {f->hifi, f->echo, f->stereo})
        toggles->addWidget(box);
    toggles->addStretch();
    options->addLayout(toggles, 10, 1, 1, 2);
    layout->addLayout(options);

    f->simulate = new QCheckBox(QStringLiteral("Simulated test meeting (no Zoom: test participants, return feed loopback)"));
    f->simulate->setChecked(s.simulate);
    layout->addWidget(f->simulate);
    f->black = new QCheckBox(QStringLiteral("Black screen when there is no picture (no \u201cNot connected\u201d, "
                                            "\u201cCamera off\u201d cards)"));
    f->black->setChecked(s.blackCards);
    layout->addWidget(f->black);
    auto* pluginRow = new QHBoxLayout;
    pluginRow->setSpacing(8);
    QLabel* pluginStatus = hintLabel(QString());
    pluginStatus->setObjectName(QStringLiteral("zoomPluginStatus"));
    pluginRow->addWidget(pluginStatus, 1);
    auto* plugin = new QPushButton;
    pluginRow->addWidget(plugin);
    layout->addLayout(pluginRow);
    // The plug-in's probe may still run: the row and the simulated check box
    // follow its answer.
    const auto showPlugin = [pluginStatus, plugin, simulate = f->simulate, stored = s.simulate](const PluginCaps& caps) {
        // Reads the capabilities afresh for the text, while the button and the check box follow
        // the ones passed in.
        pluginStatus->setText(pluginStatusText());
        plugin->setText(caps.found ? QStringLiteral("Zoom Plugin\u2026") : QStringLiteral("Install Zoom Plugin\u2026"));
        // The box is offered if the set-up had it ticked when the window opened, if there is no
        // SDK, or if the environment variable is 1. The first case lets a user untick it even with
        // an SDK present.
        simulate->setVisible(stored || caps.sdk.empty() ||
                             qEnvironmentVariable("KVN_ZOOM_SIMULATE") == QLatin1String("1"));
    };
    // Shows what is known now; if the probe has already finished, this is the final answer and no
    // callback is registered.
    showPlugin(pluginCaps());
    // The probe may finish after the window is gone. showPlugin holds plain widget pointers, so
    // the guard has to be tested before it is called.
    if (probePending())
        whenProbed([guard = QPointer<QWidget>(window), showPlugin](const PluginCaps& caps) {
            if (guard)
                showPlugin(caps);
        });
    f->error = plainLabel(QString());
    f->error->setObjectName(QStringLiteral("setupError"));
    f->error->setWordWrap(true);
    f->error->setStyleSheet(QStringLiteral("color:#B3261E;"));
    layout->addWidget(f->error);
    // An installation from any window: the row says what is installed now,
    // and a refusal of before the installation is no longer the answer.
    onPluginInstalled(window, [showPlugin, error = f->error](const PluginCaps& caps) {
        showPlugin(caps);
        // Only the message is cleared; what was typed stays.
        error->clear();
    });

    QPushButton* connect = window->addButton(QStringLiteral("Connect"), true, false);
    QPushButton* later = window->addButton(QStringLiteral("Save For Later"), false, false);
    QPushButton* cancel = window->addButton(QStringLiteral("Cancel"), false, false);

    // The three options can be changed only with original sound. Under noise removal they are
    // greyed out but keep their ticks, which readForm still stores, so switching back restores
    // them.
    const auto microphoneMode = [f] {
        const bool original = f->microphone->currentIndex() == 0;
        for (QCheckBox* box : {f->hifi, f->echo, f->stereo})
            box->setEnabled(original);
    };
    // Run once by hand, since the signal connected next reports later changes only and the index
    // was set before.
    microphoneMode();
    QObject::connect(f->microphone, &QComboBox::currentIndexChanged, window, microphoneMode);
    QObject::connect(paste, &QPushButton::clicked, window, [f] {
        QString id, passcode;
        // Without a meeting ID in the clipboard text the fields keep their contents.
        if (!parseInviteLink(QGuiApplication::clipboard()->text(), id, passcode)) {
            meeting::showError(f->error, QStringLiteral("No Zoom invite link on the clipboard."));
            return;
        }
        f->id->setText(id);
        // An invite without a passcode leaves the one already entered.
        if (!passcode.isEmpty())
            f->password->setText(passcode);
        f->error->clear();
    });
    QObject::connect(f->logIn, &QPushButton::clicked, window, [] { login({}); });
    QObject::connect(f->logOut, &QPushButton::clicked, window, [] { logout(); });
    QObject::connect(f->refresh, &QPushButton::clicked, window, [f] { listInto(*f); });
    QObject::connect(plugin, &QPushButton::clicked, window, [] { openPluginInstaller(); });
    // The common path of both saving buttons; join is handed to saveSetup and is the only
    // difference between them. A refused set-up leaves the window open with its entries.
    const auto store = [f, window](bool join) {
        // Read before the close below, as the visibility test in readForm needs the window on
        // screen.
        const MeetingSetup setup = readForm(*f);
        if (const QString why = invalid(setup); !why.isEmpty()) {
            meeting::showError(f->error, why);
            return;
        }
        saveSetup(setup, join);
        window->close();
    };
    QObject::connect(connect, &QPushButton::clicked, window, [store] { store(true); });
    QObject::connect(later, &QPushButton::clicked, window, [store] { store(false); });
    QObject::connect(cancel, &QPushButton::clicked, window, &QWidget::close);
    // Ticking the box can enable hosting without a login, and this shows it at once instead of at
    // the next tick.
    QObject::connect(f->simulate, &QCheckBox::toggled, window, [f] { refreshLogin(*f); });
    // The login is completed in the browser, outside this window, so its state is polled. As a
    // child of the window, the timer stops when the window is destroyed.
    auto* timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, window, [f] { refreshLogin(*f); });
    timer->start(500);
    // Comes after all widgets are built, because refreshLogin uses them without null checks.
    refreshLogin(*f);
    window->show();
    // Put off until the event loop runs again after show. With the window as context, the call is
    // dropped if the window is destroyed first.
    QTimer::singleShot(0, window, [window] { fitToScreen(window); });
}

}  // namespace kvn::zoom

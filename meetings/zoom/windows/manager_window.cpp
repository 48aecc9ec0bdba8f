/*
 * Builds the one window that shows the shared meeting and steers it, and keeps it current by
 * polling. openManager creates the widgets, keeps pointers to them in a Manager and starts a
 * timer; on a changed signature refreshManager copies the state of the service and the store into
 * them. The buttons, the chat line and the participant menu only send requests, whose effect shows
 * up with a later refresh. setManagerEngine has to run before the menu can add an input.
 */
#include "meetings/zoom/windows/manager_window.h"

#include "engine/engine.h"
#include "engine/input_list.h"
#include "meetings/common/windows/manager_window.h"
#include "meetings/zoom/installer_window.h"
#include "meetings/zoom/meeting_setup.h"
#include "meetings/zoom/permission_texts.h"
#include "meetings/zoom/windows/input_page.h"
#include "meetings/zoom/windows/setup_window.h"
#include "meetings/zoom/zoom_service.h"
#include "model/input_params.h"
#include "model/store.h"
#include "ui/kit/buttons.h"
#include "ui/main/main_window.h"
#include "ui/windows/window.h"
#include "ui/windows/message_boxes.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

namespace kvn::zoom {

namespace {

constexpr int kManagerPollMs = 300;

// The widgets a refresh writes to, with what it drew last. Their Qt parents own them, so the plain
// pointers hold only while the window exists.
struct Manager {
    std::uint64_t signature = 0;
    // The number of chat lines already in the list; a refresh appends from this index on.
    std::size_t shownChat = 0;
    QLabel* header = nullptr;
    QPushButton* connect = nullptr;
    QPushButton* mute = nullptr;
    QPushButton* permission = nullptr;
    QLabel* notice = nullptr;
    QTreeWidget* tree = nullptr;
    QListWidget* chat = nullptr;
};

// The QPointer turns null by itself when the window is destroyed, so openManager never follows a
// stale pointer.
QPointer<Window>& openManagerWindow()
{
    static QPointer<Window> window;
    return window;
}

// Returned by reference so that setManagerEngine can assign it. While it is null, adding an input
// does nothing.
Engine*& managerEngine()
{
    static Engine* engine = nullptr;
    return engine;
}

// Joining and reconnecting count too, so the Connect button offers to leave during an attempt, not
// only once connected.
bool inOrNearMeeting(const std::string& state) { return state == "connected" || state == "joining" || state == "reconnecting"; }

// Gives "14:05  Ann (private): Hello", with the time converted from epoch milliseconds to local
// time. A line without a sender gets the time and the text only.
QString chatText(const ChatLine& line)
{
    const QString prefix =
        QDateTime::fromMSecsSinceEpoch(line.time).toLocalTime().toString(QStringLiteral("HH:mm")) + QStringLiteral("  ");
    if (line.from.empty())
        return prefix + QString::fromStdString(line.text);
    return prefix + QString::fromStdString(line.from) + (line.isPrivate ? QStringLiteral(" (private)") : QString()) +
           QStringLiteral(": ") + QString::fromStdString(line.text);
}

// Return in the chat line sends the line; it never reaches the window's
// default button, which would close the Manager.
class SendOnReturn : public QObject {
public:
    // The line edit becomes the parent, so the filter dies with it and send_ may hold the line as
    // a plain pointer.
    SendOnReturn(QLineEdit* line, std::function<void()> send) : QObject(line), send_(std::move(send))
    {
        line->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        send_();
        // True ends the event here; false in the cases above lets the line edit handle typing as
        // usual.
        return true;
    }

private:
    std::function<void()> send_;
};

// Brings the widgets in line with the service and the store. Labels, buttons and participant rows
// are redone in full, while the chat list is only added to as long as it grows.
void refreshManager(Manager& m)
{
    const std::uint64_t signature = windowSignature();
    if (signature == m.signature)
        return;
    // The signature was read before the state it stands for, so a change that arrives during the
    // redraw differs from it at the next poll and is drawn then.
    m.signature = signature;
    const ServiceStatus s = serviceStatus();
    // The header is a rich text label, so the status, topic and meeting are escaped; a "<" in a
    // topic would otherwise start a tag.
    QString header = QStringLiteral("<b>") + QString::fromStdString(s.statusText).toHtmlEscaped() + QStringLiteral("</b>");
    if (!s.meeting.empty()) {
        header += QStringLiteral("  \u00b7  ");
        if (!s.topic.empty())
            header += QString::fromStdString(s.topic).toHtmlEscaped() + QStringLiteral(" \u00b7 ");
        header += QStringLiteral("Meeting ") + QString::fromStdString(s.meeting).toHtmlEscaped();
    }
    if (s.simulatedPlugin)
        header += QStringLiteral("  \u00b7  <span style='color:#E0A030'>simulated</span>");
    m.header->setText(header);
    m.connect->setText(inOrNearMeeting(s.state) ? QStringLiteral("Leave Meeting") : QStringLiteral("Connect"));
    m.mute->setText(s.selfMuted ? QStringLiteral("Unmute Self") : QStringLiteral("Mute Self"));
    m.mute->setEnabled(s.state == "connected");
    // Off for a host, although the notice below still shows as long as permission is missing.
    m.permission->setEnabled(s.state == "connected" && !s.permitted && !s.host);
    if (s.state == "connected" && !s.permitted) {
        m.notice->setText(QString::fromStdString(permissionHelpHtml(s.permissionReason, setupForInput({}).capture)));
        m.notice->show();
    } else {
        m.notice->hide();
    }

    // Maps a participant's ID to the numbers of the inputs showing them: with inputs 2 and 5 on
    // one person the last column reads "2, 5". An input whose participant has ID 0 is skipped, and
    // a person on no input gets an empty cell.
    std::map<std::int32_t, QStringList> shownOn;
    for (const std::string& key : zoomInputKeys()) {
        const Participant p = participantOf(key);
        if (p.id == 0)
            continue;
        if (const InputState* input = Store::instance().inputByKey(key))
            shownOn[p.id] << QString::number(input->number);
    }
    // This deletes the row items, so no pointer to a row may be kept across a refresh.
    m.tree->clear();
    for (const Participant& p : participants()) {
        const QString name = QString::fromStdString(p.name);
        auto* row = new QTreeWidgetItem(
            QStringList{name, p.video ? QStringLiteral("On") : QStringLiteral("Off"),
                        p.muted ? QStringLiteral("Muted") : (p.talking ? QStringLiteral("Speaking") : QStringLiteral("On")),
                        p.share ? QStringLiteral("Sharing") : QString(), shownOn[p.id].join(QStringLiteral(", "))});
        row->setToolTip(0, name + (p.me ? QStringLiteral(" (Kavren)") : QString()) +
                               (p.host ? QStringLiteral(" \u00b7 host") : p.cohost ? QStringLiteral(" \u00b7 co-host") : QString()));
        // The order decides: Kavren's own row keeps its colour even while it is talking.
        const char* colour = p.me ? "#7FA7D9" : p.talking ? "#39C46A" : nullptr;
        if (colour)
            for (int c = 0; c < 5; ++c)
                row->setForeground(c, QColor(QLatin1String(colour)));
        m.tree->addTopLevelItem(row);
    }

    const std::vector<ChatLine> lines = chatLines();
    // Fewer lines than are listed means the chat started over. With 12 shown and 3 now, the 12 are
    // removed and the 3 added from index 0.
    if (lines.size() < m.shownChat) {
        m.chat->clear();
        m.shownChat = 0;
    }
    // Compared after the reset above. Redraws without new lines don't scroll, so someone reading
    // further up keeps their place.
    const bool grew = lines.size() != m.shownChat;
    for (std::size_t i = m.shownChat; i < lines.size(); ++i) {
        auto* item = new QListWidgetItem(chatText(lines[i]));
        if (lines[i].from.empty())
            item->setForeground(QColor(QStringLiteral("#AEB4BA")));
        else if (lines[i].mine)
            item->setForeground(QColor(QStringLiteral("#7FA7D9")));
        m.chat->addItem(item);
    }
    if (grew)
        m.chat->scrollToBottom();
    m.shownChat = lines.size();
}

// A Zoom input for that participant, in the meeting the Zoom inputs share.
void addParticipantInput(const QString& name)
{
    Engine* engine = managerEngine();
    if (!engine)
        return;
    Json params = Json::object();
    const std::vector<std::string> keys = zoomInputKeys();
    // The meeting settings come from the first Zoom input. Without such an input, or without a
    // meeting object in it, the new one gets a participant only.
    if (!keys.empty()) {
        const Json first = inputParams(keys.front());
        if (const auto meeting = first.find("meeting"); meeting != first.end() && meeting->is_object())
            params["meeting"] = *meeting;
    }
    // The participant is stored by name, not by ID, which is why the window's hint asks for unique
    // names.
    params["participant"] = name.toStdString();
    InputSource source;
    source.params = params;
    warnOnFailure([&] { engine->inputList().addInput("Zoom", source, name.toStdString()); });
}

// The point is in viewport coordinates, which both itemAt and the mapping to the screen expect. A
// right-click beside the rows opens no menu.
void participantTreeMenu(QTreeWidget* tree, const QPoint& at)
{
    QTreeWidgetItem* row = tree->itemAt(at);
    if (!row)
        return;
    // Copied, because exec below runs an event loop of its own: the poll timer goes on and may
    // delete the row while the menu is open.
    const QString name = row->text(0);
    QMenu menu;
    menu.addAction(QStringLiteral("Add as New Input"), [name] { addParticipantInput(name); });
    QMenu* show = menu.addMenu(QStringLiteral("Show on Input"));
    for (const std::string& key : zoomInputKeys())
        if (const InputState* input = Store::instance().inputByKey(key)) {
            const QString text = QStringLiteral("%1 %2").arg(input->number).arg(QString::fromStdString(input->title));
            // Qt reads a single & in an action's text as a shortcut mark; doubled, "Q & A" appears
            // as written.
            show->addAction(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")),
                            [key, name] { setParticipant(key, name.toStdString()); });
        }
    menu.exec(tree->viewport()->mapToGlobal(at));
}

}  // namespace

// Ownership stays with the caller, so the engine must outlive its use by the menu.
void setManagerEngine(Engine* engine) { managerEngine() = engine; }

void openManager()
{
    // A window closed but not yet deleted is not raised: a new one is built.
    if (Window* open = openManagerWindow(); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new Window(QStringLiteral("Zoom Manager"), 860, 600, MainWindow::instance(), true);
    window->setSizeGripEnabled(true);
    openManagerWindow() = window;
    // Shared with the timer's slot, which keeps it alive until the window and its timer are
    // destroyed.
    auto m = std::make_shared<Manager>();

    auto* headerRow = new QHBoxLayout;
    headerRow->setSpacing(6);
    m->header = new QLabel;
    m->header->setWordWrap(true);
    m->header->setObjectName(QStringLiteral("zoomHeader"));
    m->header->setTextFormat(Qt::RichText);
    m->header->setStyleSheet(QStringLiteral("color:#D8DADD;font-size:14px;"));
    headerRow->addWidget(m->header, 1);
    auto* plugin = new Btn(QStringLiteral("Zoom Plugin"), QString());
    auto* setup = new Btn(QStringLiteral("Zoom Setup"), QString());
    m->connect = new Btn(QStringLiteral("Connect"), QString());
    m->mute = new Btn(QStringLiteral("Mute Self"), QString());
    m->permission = new Btn(QStringLiteral("Request Permission"), QString());
    // The element type is spelled out because the list mixes Btn and QPushButton pointers, from
    // which none can be deduced.
    for (QPushButton* b : std::initializer_list<QPushButton*>{plugin, setup, m->connect, m->mute, m->permission})
        headerRow->addWidget(b);
    window->bodyLayout->addLayout(headerRow);

    m->notice = new QLabel;
    m->notice->setWordWrap(true);
    m->notice->setTextFormat(Qt::RichText);
    m->notice->setStyleSheet(QStringLiteral(
        "background:#5A3E00;color:#FFE7B0;border:1px solid #B07A00;padding:8px 10px;font-size:13px;"));
    m->notice->hide();
    window->bodyLayout->addWidget(m->notice);

    m->tree = new QTreeWidget;
    m->tree->setColumnCount(5);
    m->tree->setHeaderLabels({QStringLiteral("Participant"), QStringLiteral("Camera"), QStringLiteral("Audio"),
                              QStringLiteral("Share"), QStringLiteral("Inputs")});
    meeting::styleParticipantTree(m->tree);
    window->bodyLayout->addWidget(m->tree, 3);
    auto* hint = new QLabel(QStringLiteral("Right-click a participant to add them as a new input or show them on a "
                                           "Zoom input. Every participant needs a unique name."));
    hint->setStyleSheet(QStringLiteral("color:#AEB4BA;font-size:12px;"));
    window->bodyLayout->addWidget(hint);
    m->chat = new QListWidget;
    m->chat->setWordWrap(true);
    m->chat->setStyleSheet(QStringLiteral("QListWidget{background:#0A0F14;color:#D8DADD;border:1px solid #3E4854;"
                                          "font-size:13px;} QListWidget::item{padding:3px 6px;}"));
    window->bodyLayout->addWidget(m->chat, 2);
    auto* chatRow = new QHBoxLayout;
    chatRow->setSpacing(6);
    auto* line = new QLineEdit;
    line->setPlaceholderText(QStringLiteral("Message to everyone in the meeting\u2026"));
    auto* send = new Btn(QStringLiteral("Send"), QString());
    chatRow->addWidget(line, 1);
    chatRow->addWidget(send);
    window->bodyLayout->addLayout(chatRow);
    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);

    QObject::connect(plugin, &QPushButton::clicked, window, [] { openPluginInstaller(); });
    // The set-up every Zoom input shares: opened for the first of them.
    QObject::connect(setup, &QPushButton::clicked, window, [] { openSetup({}); });
    // The state is asked for at the click, since the button's text can be one poll old.
    QObject::connect(m->connect, &QPushButton::clicked, window, [] {
        if (inOrNearMeeting(serviceStatus().state))
            leaveMeeting();
        else
            joinMeeting();
    });
    QObject::connect(m->mute, &QPushButton::clicked, window, [] { setSelfMute(!serviceStatus().selfMuted); });
    QObject::connect(m->permission, &QPushButton::clicked, window, [] { requestPermission(); });
    const auto sendLine = [line] {
        sendChat(line->text().toStdString());
        line->clear();
    };
    QObject::connect(send, &QPushButton::clicked, window, sendLine);
    // The line edit owns the filter, so no pointer is kept.
    new SendOnReturn(line, sendLine);
    QObject::connect(m->tree, &QWidget::customContextMenuRequested, window,
                     [tree = m->tree](const QPoint& at) { participantTreeMenu(tree, at); });
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);

    auto* timer = new QTimer(window);
    QObject::connect(timer, &QTimer::timeout, window, [m] { refreshManager(*m); });
    timer->start(kManagerPollMs);
    // Fills the window before it appears instead of one poll later.
    refreshManager(*m);
    window->show();
}

}  // namespace kvn::zoom

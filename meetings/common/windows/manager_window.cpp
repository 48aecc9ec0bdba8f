#include "meetings/common/windows/manager_window.h"

#include "engine/engine.h"
#include "engine/input_list.h"
#include "meetings/common/meeting_module.h"
#include "meetings/common/windows/module_ui.h"
#include "meetings/common/windows/setup_window.h"
#include "model/input_params.h"
#include "model/input_state.h"
#include "model/store.h"
#include "ui/kit/buttons.h"
#include "ui/main/main_window.h"
#include "ui/windows/window.h"
#include "ui/windows/message_boxes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>
#include <memory>

namespace kvn::meeting {

namespace {

constexpr int kManagerPollMs = 300;

const QColor kSpeaking(QStringLiteral("#39C46A"));
const QColor kPoor(QStringLiteral("#E0A030"));

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// The status line: the display text in bold, then the module's meeting and
// connection pieces. Rich text, so every piece from outside is escaped.
QString statusLine(const ModuleUi& ui, const MeetingStatus& s)
{
    const StatusExtra extra = ui.module.table().extra;
    const bool connected = s.state == QLatin1String("connected");
    QString line = QStringLiteral("<b>") + escaped(s.text) + QStringLiteral("</b>");
    if (!s.meeting.isEmpty()) {
        if (extra == StatusExtra::Deployment)
            line += QStringLiteral("  \u00b7  %1 room ").arg(escaped(ui.module.bindings().brand())) + escaped(s.meeting);
        else if (extra == StatusExtra::ConnectionRating)
            line += QStringLiteral("  \u00b7  Meeting ") + escaped(s.meeting);
        else
            line += QStringLiteral("  \u00b7  meeting ") + escaped(s.meeting);
    }
    if (extra == StatusExtra::ConnectionRating && connected && !s.network.isEmpty() && ui.texts.quality)
        line += QStringLiteral("  \u00b7  connection: ") + escaped(ui.texts.quality(s.network.toStdString()));
    if (connected && s.direct)
        line += QStringLiteral("  \u00b7  media past the VPN");
    return line;
}

QTreeWidgetItem* participantRow(const ModuleUi& ui, const MeetingParticipant& p, const QStringList& inputs)
{
    const bool rates = ui.module.table().extra == StatusExtra::ConnectionRating;
    const QString fifth = rates ? (ui.texts.quality ? ui.texts.quality(p.network) : QString())
                                : (p.talking ? QStringLiteral("Speaking") : QString());
    auto* row = new QTreeWidgetItem(QStringList{QString::fromStdString(p.name),
                                                p.video ? QStringLiteral("On") : QStringLiteral("Off"),
                                                p.muted ? QStringLiteral("Muted") : QStringLiteral("On"),
                                                p.share ? QStringLiteral("Sharing") : QString(), fifth,
                                                inputs.join(QStringLiteral(", "))});
    if (rates && p.network == "POOR")
        row->setForeground(4, kPoor);
    if (!rates && p.talking)
        for (int column = 0; column < 6; ++column)
            row->setForeground(column, kSpeaking);
    return row;
}

}  // namespace

void refreshManager(const ModuleUi& ui, ManagerView& view)
{
    const std::uint64_t stamp = windowStamp(ui);
    if (stamp == view.stamp)
        return;
    view.stamp = stamp;
    const MeetingModule& module = ui.module;
    const MeetingStatus s = module.statusSnapshot();
    view.status->setText(statusLine(ui, s));
    view.connect->setText(meetingActive(ui) ? QStringLiteral("Leave Meeting") : QStringLiteral("Connect"));
    view.mute->setText(s.mutedSelf ? QStringLiteral("Unmute Self") : QStringLiteral("Mute Self"));

    std::map<std::string, QStringList> shownOn;
    for (const std::string& key : module.moduleInputs()) {
        const MeetingParticipant shown = module.shownParticipant(key);
        if (shown.id.empty())
            continue;
        if (const InputState* input = module.store().inputByKey(key))
            shownOn[shown.id] << QString::number(input->number);
    }
    view.tree->setUpdatesEnabled(false);
    view.tree->clear();
    QList<QTreeWidgetItem*> rows;
    for (const MeetingParticipant& p : module.participants())
        rows << participantRow(ui, p, shownOn[p.id]);
    view.tree->addTopLevelItems(rows);
    view.tree->setUpdatesEnabled(true);
}

void addParticipantInput(ModuleUi& ui, const std::string& name)
{
    Json params = Json::object();
    const std::vector<std::string> keys = ui.module.moduleInputs();
    if (!keys.empty()) {
        const Json first = inputParams(ui.module.store(), keys.front());
        if (const auto meeting = first.find("meeting"); meeting != first.end())
            params["meeting"] = *meeting;
    }
    params["participant"] = name;
    if (!ui.engine)
        return;
    InputSource source;
    source.params = params;
    warnOnFailure([&] { ui.engine->inputList().addInput(ui.module.table().typeName, source, name); });
}

void showParticipantMenu(ModuleUi& ui, QTreeWidget* tree, const QPoint& position)
{
    const QTreeWidgetItem* row = tree->itemAt(position);
    if (!row)
        return;
    const std::string name = row->text(0).toStdString();
    QMenu menu;
    ModuleUi* owner = &ui;
    menu.addAction(QStringLiteral("Add as New Input"), &menu, [owner, name] { addParticipantInput(*owner, name); });
    QMenu* show = menu.addMenu(QStringLiteral("Show on Input"));
    for (const std::string& key : ui.module.moduleInputs()) {
        const InputState* input = ui.module.store().inputByKey(key);
        if (!input)
            continue;
        // The title is the operator's or a participant's: no mnemonics.
        QString title = QString::fromStdString(input->title);
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        show->addAction(QStringLiteral("%1 %2").arg(input->number).arg(title), &menu,
                        [owner, key, name] { owner->module.selectParticipant(key, name); });
    }
    menu.exec(tree->viewport()->mapToGlobal(position));
}

void styleParticipantTree(QTreeWidget* tree)
{
    tree->setRootIsDecorated(false);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    tree->setStyleSheet(QStringLiteral(
        "QTreeWidget{background:#0A0F14;color:#D8DADD;border:1px solid #3E4854;font-size:13px;} "
        "QHeaderView::section{background:#1B232C;color:#AEB4BA;border:none;padding:4px;}"));
}

void openManager(ModuleUi& ui)
{
    // A closed window waits for its deletion until the event loop it was
    // closed from runs again: that one is gone already, a new one opens.
    if (ui.manager && ui.manager->isVisible()) {
        ui.manager->raise();
        ui.manager->activateWindow();
        return;
    }
    auto* window = new Window(ui.module.table().managerName, 820, 480, MainWindow::instance(), true);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setSizeGripEnabled(true);
    ui.manager = window;

    auto view = std::make_shared<ManagerView>();
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    view->status = new QLabel;
    view->status->setStyleSheet(QStringLiteral("color:#D8DADD;font-size:14px;"));
    view->status->setWordWrap(true);
    view->status->setTextFormat(Qt::RichText);
    top->addWidget(view->status, 1);
    auto* setup = new Btn(ui.texts.managerSetupButton, QString());
    view->connect = new Btn(QStringLiteral("Connect"), QString());
    view->mute = new Btn(QStringLiteral("Mute Self"), QString());
    top->addWidget(setup);
    top->addWidget(view->connect);
    top->addWidget(view->mute);
    window->bodyLayout->addLayout(top);

    view->tree = new QTreeWidget;
    view->tree->setColumnCount(6);
    view->tree->setHeaderLabels({QStringLiteral("Participant"), QStringLiteral("Camera"), QStringLiteral("Microphone"),
                                 QStringLiteral("Screen"),
                                 ui.module.table().extra == StatusExtra::ConnectionRating ? QStringLiteral("Connection")
                                                                                 : QStringLiteral("Speaking"),
                                 QStringLiteral("Inputs")});
    styleParticipantTree(view->tree);
    window->bodyLayout->addWidget(view->tree, 1);

    auto* help = new QLabel(ui.texts.managerHelp);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color:#AEB4BA;font-size:12px;"));
    window->bodyLayout->addWidget(help);

    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    ModuleUi* owner = &ui;
    QObject::connect(setup, &QPushButton::clicked, window, [owner] { openSetup(*owner, {}); });
    QObject::connect(view->connect, &QPushButton::clicked, window, [owner] {
        if (meetingActive(*owner))
            owner->module.leave();
        else
            owner->module.join();
    });
    QObject::connect(view->mute, &QPushButton::clicked, window,
                     [owner] { owner->module.setMuted(!owner->module.statusSnapshot().mutedSelf); });
    QTreeWidget* tree = view->tree;
    QObject::connect(tree, &QTreeWidget::customContextMenuRequested, window,
                     [owner, tree](const QPoint& at) { showParticipantMenu(*owner, tree, at); });

    auto* timer = new QTimer(window);
    timer->setInterval(kManagerPollMs);
    QObject::connect(timer, &QTimer::timeout, window, [owner, view] { refreshManager(*owner, *view); });
    timer->start();
    refreshManager(ui, *view);
    window->show();
}

}  // namespace kvn::meeting

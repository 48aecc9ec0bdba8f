// The Settings page "OSC": edits a working copy of the stored OSC settings,
// which OK stores (applyOscSettingsPage); the status line follows the
// server's applied settings every 500 ms.
#include "ui/osc/osc_ui.h"

#include "remote/osc/osc_server.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkInterface>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace kvn {
namespace {

OscSettings& working()
{
    static OscSettings settings;
    return settings;
}

QPointer<QWidget>& lastPage()
{
    static QPointer<QWidget> page;
    return page;
}

void header(QVBoxLayout* column, const QString& title)
{
    column->addSpacing(8);
    auto* frame = new QFrame;
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(2);
    auto* label = new QLabel(title);
    label->setStyleSheet(QStringLiteral("font-weight:600;font-size:12px;"));
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color:#E2E2E2;"));
    inner->addWidget(label);
    inner->addWidget(line);
    column->addWidget(frame);
}

QHBoxLayout* row(QVBoxLayout* column)
{
    auto* r = new QHBoxLayout;
    r->setSpacing(8);
    r->setContentsMargins(0, 1, 0, 1);
    column->addLayout(r);
    return r;
}

QString tt(const QString& text) { return QStringLiteral("<tt>") + text.toHtmlEscaped() + QStringLiteral("</tt>"); }

// The address space in words; it describes osc_dispatch.cpp's table.
QString helpText()
{
    const QString gap = QStringLiteral("&nbsp;  ");
    const auto line = [&](std::initializer_list<QString> items, const QString& tail = {}) {
        QStringList parts;
        for (const QString& item : items)
            parts << tt(item);
        return parts.join(gap) + tail;
    };
    QStringList lines{
        QStringLiteral("<b>Incoming</b> (n = input number or name, ch = overlay 1-8, bus = A-G; OSC patterns such as ") +
            tt(QStringLiteral("/kvn/p?ng")) + QStringLiteral(" reach only ") + tt(QStringLiteral("/kvn/ping")) +
            QStringLiteral(" and ") + tt(QStringLiteral("/kvn/state")) +
            QStringLiteral(": any other address is sent whole)"),
        tt(QStringLiteral("/kvn/function/<Name> [input] [value] [duration]")) +
            QStringLiteral("  any function, e.g. ") + tt(QStringLiteral("/kvn/function/Cut ,s \"2\"")) +
            QStringLiteral(" or ") + tt(QStringLiteral("/kvn/function/SetVolume ,si \"Mic\" 80")) +
            QStringLiteral("; string arguments Key=Value set named parameters (SelectedName=, Mix= …)"),
        line({"/kvn/cut [input]", "/kvn/fade [ms] [input]", "/kvn/transition/<1-4> [input]", "/kvn/quickplay <n>"}),
        line({"/kvn/preview <n>", "/kvn/active <n>", "/kvn/tbar <0..1>", "/kvn/ftb [0|1]"}),
        line({"/kvn/input/<n>/volume <0..1 float or 0..100>", "/kvn/input/<n>/mute [0|1]", "…/solo",
              "…/balance <-1..1>"}),
        line({"/kvn/input/<n>/preview, cut, fade [ms], quickplay, play, pause, restart, overlay/<ch>"}),
        line({"/kvn/master/volume", "/kvn/master/mute [0|1]", "/kvn/bus/<bus>/volume", "/kvn/bus/<bus>/mute [0|1]"}),
        line({"/kvn/overlay/<ch> <input|0>", "/kvn/recording [0|1]", "/kvn/streaming [0|1]", "/kvn/external",
              "/kvn/multicorder"},
             QStringLiteral(" (no argument toggles)")),
        line({"/kvn/deck/press <page> <button>|<label>", "/kvn/deck/page <n>"}) + gap +
            tt(QStringLiteral("/kvn/state")) + QStringLiteral(" (full feedback dump)") + gap +
            line({"/kvn/subscribe [port]", "/kvn/unsubscribe", "/kvn/ping"}),
        QStringLiteral("<b>Feedback</b> (on change)"),
        line({"/kvn/tally/<n> i"}) + QStringLiteral(" (0 off, 1 program, 2 preview)") + gap +
            line({"/kvn/active i", "/kvn/preview i", "/kvn/inputs i"}),
        line({"/kvn/input/<n>/volume f (0..1)", "/kvn/input/<n>/name s", "/kvn/input/<n>/mute i", "/kvn/master/volume f",
              "/kvn/master/mute i"}),
        line({"/kvn/overlay/<ch> i", "/kvn/ftb i", "/kvn/tbar f", "/kvn/recording i", "/kvn/streaming i",
              "/kvn/external i", "/kvn/multicorder i", "/kvn/deck/page i"}),
        line({"/kvn/master/meter ff", "/kvn/input/<n>/meter ff"}) +
            QStringLiteral(" (linear peak L R, about 10 per second, when meters are on). Errors: ") +
            tt(QStringLiteral("/kvn/error ss")) + QStringLiteral(" to the sender."),
        QStringLiteral("<b>Sending</b>: function OSCSend, Value = ") + tt(QStringLiteral("host:port /address arg1 arg2")) +
            QStringLiteral(" (5 → int, 0.5 → float, text or \"quoted text\" → string, true / false, i:5 f:1 s:12 force a type)."),
    };
    return lines.join(QStringLiteral("<br>"));
}

std::vector<QString> splitSenders(const QString& text)
{
    std::vector<QString> out;
    for (const QString& entry : text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts))
        out.push_back(entry);
    return out;
}

QString joinedSenders(const std::vector<QString>& list)
{
    QStringList parts(list.begin(), list.end());
    return parts.join(QStringLiteral(", "));
}

QString machineAddresses()
{
    QStringList found;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            found << a.toString();
    return found.isEmpty() ? QStringLiteral("127.0.0.1") : found.join(QStringLiteral(" / "));
}

}  // namespace

QWidget* buildOscSettingsPage()
{
    working() = readOscSettings();
    OscSettings& w = working();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("oscSettingsPage"));
    lastPage() = page;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);

    header(column, QStringLiteral("OSC Server"));
    QHBoxLayout* r = row(column);
    auto* enabled = new QCheckBox(QStringLiteral("Enabled"));
    enabled->setChecked(w.enabled);
    auto* port = new QSpinBox;
    port->setObjectName(QStringLiteral("oscPort"));
    port->setRange(1, 65535);
    port->setFixedWidth(80);
    port->setValue(w.port);
    r->addWidget(enabled);
    r->addSpacing(16);
    r->addWidget(new QLabel(QStringLiteral("Listen Port (UDP)")));
    r->addWidget(port);
    r->addStretch();
    auto* status = new QLabel;
    status->setObjectName(QStringLiteral("oscStatus"));
    status->setStyleSheet(QStringLiteral("color:#0B6E0B;"));
    auto* hint = new QLabel;
    hint->setStyleSheet(QStringLiteral("color:#6B6B6B;"));
    hint->setWordWrap(true);
    column->addWidget(status);
    column->addWidget(hint);
    r = row(column);
    auto* senders = new QLineEdit(joinedSenders(w.allowedSenders));
    senders->setObjectName(QStringLiteral("oscAllowedSenders"));
    senders->setPlaceholderText(QStringLiteral("any LAN address, or e.g. 192.168.1.20, 10.0.0.0/24"));
    senders->setFixedWidth(320);
    auto* badSender = new QLabel;
    badSender->setObjectName(QStringLiteral("oscBadSender"));
    badSender->setStyleSheet(QStringLiteral("color:#B3261E;"));
    r->addWidget(new QLabel(QStringLiteral("Allowed Senders")));
    r->addWidget(senders);
    r->addWidget(badSender);
    r->addStretch();

    header(column, QStringLiteral("Feedback"));
    auto* about = new QLabel(QStringLiteral("State changes (tally, active / preview, volumes, outputs …) are sent to "
                                            "these receivers, as host:port (e.g. 192.168.1.20:9001)."));
    about->setStyleSheet(QStringLiteral("color:#6B6B6B;"));
    about->setWordWrap(true);
    column->addWidget(about);
    r = row(column);
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("oscTargets"));
    list->setFixedSize(300, 96);
    for (const QString& t : w.targets)
        list->addItem(t);
    auto* side = new QVBoxLayout;
    side->setSpacing(4);
    auto* edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("oscTarget"));
    edit->setPlaceholderText(QStringLiteral("host:port"));
    edit->setFixedWidth(180);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    auto* add = new QPushButton(QStringLiteral("Add"));
    auto* remove = new QPushButton(QStringLiteral("Remove"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto* bad = new QLabel;
    bad->setObjectName(QStringLiteral("oscBad"));
    bad->setStyleSheet(QStringLiteral("color:#B3261E;"));
    side->addWidget(edit);
    side->addLayout(buttons);
    side->addWidget(bad);
    side->addStretch();
    r->addWidget(list);
    r->addLayout(side);
    r->addStretch();
    auto* reply = new QCheckBox(QStringLiteral("Also reply to the sender of the last message received"));
    reply->setChecked(w.replyToSender);
    column->addWidget(reply);
    r = row(column);
    auto* rate = new QSpinBox;
    rate->setRange(1, 60);
    rate->setFixedWidth(60);
    rate->setValue(w.rate);
    r->addWidget(new QLabel(QStringLiteral("Feedback Rate")));
    r->addWidget(rate);
    r->addWidget(new QLabel(QStringLiteral("updates per second (maximum)")));
    r->addStretch();
    auto* meters = new QCheckBox(QStringLiteral("Send meters (/kvn/master/meter, about 10 per second)"));
    meters->setChecked(w.meters);
    column->addWidget(meters);
    r = row(column);
    auto* inputMeters = new QCheckBox(QStringLiteral("Include input meters (/kvn/input/<n>/meter)"));
    inputMeters->setChecked(w.inputMeters);
    inputMeters->setEnabled(w.meters);
    r->addSpacing(20);
    r->addWidget(inputMeters);
    r->addStretch();
    r = row(column);
    auto* monitor = new QPushButton(QStringLiteral("OSC Monitor…"));
    QObject::connect(monitor, &QPushButton::clicked, page, &openOscMonitor);
    r->addWidget(monitor);
    r->addStretch();

    header(column, QStringLiteral("Address Space"));
    auto* help = new QLabel(helpText());
    help->setTextFormat(Qt::RichText);
    help->setWordWrap(true);
    help->setTextInteractionFlags(Qt::TextSelectableByMouse);
    help->setStyleSheet(QStringLiteral("color:#333;line-height:140%;"));
    help->setMaximumWidth(700);
    column->addWidget(help);
    column->addStretch();

    const QString addresses = machineAddresses();
    const auto refresh = [status, hint, port, addresses] {
        const OscServer& server = OscServer::instance();
        const QString text = server.statusText();
        status->setText(text);
        status->setStyleSheet(text.startsWith(QLatin1String("Unable")) ? QStringLiteral("color:#B3261E;")
                              : server.settings().enabled             ? QStringLiteral("color:#0B6E0B;")
                                                                      : QStringLiteral("color:#6B6B6B;"));
        hint->setText(QStringLiteral("Point your controller at %1, port %2.").arg(addresses).arg(port->value()));
    };
    refresh();
    auto* timer = new QTimer(page);
    QObject::connect(timer, &QTimer::timeout, page, refresh);
    timer->start(500);

    QObject::connect(enabled, &QCheckBox::toggled, page, [](bool on) { working().enabled = on; });
    // Kept as typed, so nothing is lost; an entry that names no address
    // admits nobody and is pointed out.
    QObject::connect(senders, &QLineEdit::textChanged, page, [badSender](const QString& text) {
        working().allowedSenders = splitSenders(text);
        QStringList bad;
        for (const QString& entry : working().allowedSenders)
            if (!oscSenderEntryValid(entry))
                bad << entry;
        badSender->setText(bad.isEmpty() ? QString() : QStringLiteral("Not an address or subnet: ") + bad.join(QStringLiteral(", ")));
    });
    QObject::connect(port, &QSpinBox::valueChanged, page, [refresh](int v) {
        working().port = v;
        refresh();
    });
    const auto syncTargets = [list] {
        working().targets.clear();
        for (int k = 0; k < list->count(); ++k)
            working().targets.push_back(list->item(k)->text());
    };
    const auto addTarget = [edit, list, bad, syncTargets] {
        const QString text = edit->text().trimmed();
        if (!splitHostPort(text, nullptr, nullptr)) {
            bad->setText(QStringLiteral("Enter host:port"));
            return;
        }
        bad->clear();
        if (list->findItems(text, Qt::MatchExactly).isEmpty())
            list->addItem(text);
        edit->clear();
        syncTargets();
    };
    QObject::connect(add, &QPushButton::clicked, page, addTarget);
    QObject::connect(edit, &QLineEdit::returnPressed, page, addTarget);
    QObject::connect(remove, &QPushButton::clicked, page, [list, syncTargets] {
        delete list->currentItem();
        syncTargets();
    });
    QObject::connect(reply, &QCheckBox::toggled, page, [](bool on) { working().replyToSender = on; });
    QObject::connect(rate, &QSpinBox::valueChanged, page, [](int v) { working().rate = v; });
    QObject::connect(meters, &QCheckBox::toggled, page, [inputMeters](bool on) {
        working().meters = on;
        inputMeters->setEnabled(on);
    });
    QObject::connect(inputMeters, &QCheckBox::toggled, page, [](bool on) { working().inputMeters = on; });
    return page;
}

void applyOscSettingsPage()
{
    if (lastPage())
        writeOscSettings(working());
}

}  // namespace kvn

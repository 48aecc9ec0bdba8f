// The Web Controller page: the web server and its address, the Telestrator
// page, the login and the pages reachable without it, the TCP interface and
// the guest-call connection with this computer's live Call ID. The
// services read these settings once OK has stored them.
#include "app/call_address_hook.h"
#include "app/call_hooks.h"
#include "ui/kit/new_features.h"
#include "ui/kit/settings_widgets.h"
#include "ui/settings/page_controls.h"
#include "ui/settings/settings_values.h"
#include "ui/settings/settings_window.h"
#include "ui/settings/web_addresses.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace kvn {

namespace {

// Shared by the labelled rows of this page, so that their fields start at the same x position.
constexpr int kWebLabelWidth = 110;
// How often the Call ID and its status are read again while the page exists.
constexpr int kCallIdPeriodMs = 1000;

// The pages the web server may serve without login, by the names its
// access rule compares.
constexpr const char* kLoginFreePages[] = {"Controller", "Shortcuts", "Titles",     "Tally",
                                           "API",        "LiveLAN",   "Telestrator"};

bool listsPage(const std::vector<std::string>& allowed, const QString& page)
{
    // Letter case is ignored, so a stored "tally" still ticks the box "Tally". An empty list ticks
    // nothing.
    return std::any_of(allowed.begin(), allowed.end(), [&](const std::string& entry) {
        return QString::fromStdString(entry).compare(page, Qt::CaseInsensitive) == 0;
    });
}

// A hook's text, empty while the guest-call service has not set it.
template <class Hook, class... Args>
QString hookText(const Hook& hook, const Args&... args)
{
    // The hook is tested first because calling an unset std::function throws. The arguments are
    // passed on as they are, which lets callers without arguments and the direct address, which
    // needs the web settings, share this helper.
    return hook ? QString::fromStdString(hook(args...)) : QString();
}

QLabel* restOfRowNote(QHBoxLayout* row, const QString& text)
{
    QLabel* note = greyNote(text);
    // Stretch 1 gives the note the width left over in the row, so rows that end in such a note
    // need no addStretch of their own.
    row->addWidget(note, 1);
    return note;
}

}  // namespace

// Builds the page from top to bottom. Most controls get an accessor that returns a reference to
// their field in AppSettings; the ones wired by hand write into edited_ themselves and then call
// refreshAll. The callbacks given to addRefresher go the other way and copy edited_ into the
// widgets. A new hand-wired control needs both directions, and its refresher must not set off its
// own change handler.
QWidget* SettingsWindow::buildWeb()
{
    const auto [page, layout] = pageFrame();
    // The refresher below captures this list by value. A later refresh therefore follows the
    // edited port and the Enabled box, but not a change of the machine's network addresses.
    const QStringList addresses = localIpv4Addresses();  // taken once, like the Tally page's

    addSection(layout, QString());
    auto* server = new QHBoxLayout;
    server->addWidget(
        named(chk(QStringLiteral("Enabled"), [](AppSettings& s) -> bool& { return s.web.enabled; }), "web.enabled"));
    server->addSpacing(16);
    server->addWidget(new QLabel(QStringLiteral("Port")));
    server->addWidget(named(spin(1, 65535, [](AppSettings& s) -> int& { return s.web.port; }, 70), "web.port"));
    server->addStretch(1);
    layout->addLayout(server);
    layout->addWidget(new QLabel(QStringLiteral("Web Site Address")));
    auto* buttonLine = new QHBoxLayout;
    auto* addressButton = new QPushButton;
    addressButton->setObjectName(QStringLiteral("webAddress"));
    addressButton->setCursor(Qt::PointingHandCursor);
    addressButton->setStyleSheet(
        QStringLiteral("QPushButton{border:1px solid #9DB8D8;padding:6px 14px;font-size:18px;color:#0063B1;"
                       "background:#F4F9FF;text-align:left;}"));
    // Opened on this computer, whichever address the button shows.
    connect(addressButton, &QPushButton::clicked, addressButton, [this] {
        // The port is read at the moment of the click, so the link follows the edited value and
        // not the one the page was built with.
        QDesktopServices::openUrl(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(edited_.web.port)));
    });
    buttonLine->addWidget(addressButton);
    buttonLine->addStretch(1);
    layout->addLayout(buttonLine);
    QLabel* further = greyNote(QString());
    further->setObjectName(QStringLiteral("webFurtherAddresses"));
    layout->addWidget(further);
    // Runs on each refresh, so typing a new port rewrites the button and the further addresses
    // together. The button is only disabled when the server is off; its text stays readable.
    addRefresher([this, addresses, addressButton, further] {
        const WebAddressTexts texts = webAddressTexts(addresses, edited_.web.port);
        addressButton->setText(texts.button);
        addressButton->setEnabled(edited_.web.enabled);
        further->setText(texts.also);
        // Hidden when there is just one address, so that no empty line is left under the button.
        further->setVisible(!texts.also.isEmpty());
    });
    QLabel* tip = greyNote(QStringLiteral(
        "TIP: The Web Site Address above can be used to control Kavren from any device on the same network including "
        "Android, iPad, Surface and Mobile Phones. Simply type it into the browser on that device."));
    tip->setMaximumWidth(600);
    layout->addWidget(tip);

    addSection(layout, QStringLiteral("Telestrator"));
    layout->addWidget(named(chk(QStringLiteral("Telestrator"), [](AppSettings& s) -> bool& { return s.web.telestrator; }),
                            "web.telestrator"));
    // One rule for both boxes below: source and quality can be changed only while the Telestrator
    // is ticked.
    const SettingsRule telestratorOn = [](const AppSettings& s) { return s.web.telestrator; };
    QHBoxLayout* source = settingsRow(layout, QStringLiteral("Video Source"), kWebLabelWidth);
    QComboBox* sourceBox = cmb({QStringLiteral("Output 1"), QStringLiteral("Output 2"), QStringLiteral("Output 3"),
                                QStringLiteral("Output 4"), QStringLiteral("Output"), QStringLiteral("Preview"),
                                QStringLiteral("MultiView"), QStringLiteral("MultiView2")},
                               [](AppSettings& s) -> std::string& { return s.web.telestratorSource; }, 130);
    named(sourceBox, "web.telestratorSource");
    enable(sourceBox, telestratorOn);
    markNewFeature(sourceBox, "telestrator.sources");
    source->addWidget(sourceBox);
    source->addStretch(1);
    QHBoxLayout* quality = settingsRow(layout, QStringLiteral("Video Quality"), kWebLabelWidth);
    QComboBox* qualityBox =
        cmb({QStringLiteral("H264 1mbps"), QStringLiteral("H264 2mbps"), QStringLiteral("H264 4mbps"),
             QStringLiteral("H264 6mbps"), QStringLiteral("H264 8mbps")},
            [](AppSettings& s) -> std::string& { return s.web.telestratorQuality; }, 130);
    named(qualityBox, "web.telestratorQuality");
    enable(qualityBox, telestratorOn);
    quality->addWidget(qualityBox);
    QCheckBox* hardware =
        chk(QStringLiteral("Hardware Encoder"), [](AppSettings& s) -> bool& { return s.web.telestratorHw; });
    // The box is tied to its setting but stays disabled, with no rule that would enable it again,
    // so the user cannot change the setting here. The tooltip gives the reason.
    hardware->setEnabled(false);
    hardware->setToolTip(QStringLiteral("The Kavren Telestrator page receives JPEG pictures (Video Quality sets their "
                                        "size), so no video encoder is used"));
    quality->addWidget(hardware);
    quality->addStretch(1);

    addSection(layout, QStringLiteral("Security"));
    QHBoxLayout* user = settingsRow(layout, QStringLiteral("Username"), kWebLabelWidth);
    user->addWidget(
        named(line([](AppSettings& s) -> std::string& { return s.web.username; }, 180, false, {}), "web.username"));
    user->addStretch(1);
    QHBoxLayout* password = settingsRow(layout, QStringLiteral("Password"), kWebLabelWidth);
    // Kept in a variable, unlike the user name field, because the edit handler below has to be
    // connected to it.
    QLineEdit* passwordLine = line([](AppSettings& s) -> std::string& { return s.web.password; }, 180, true,
                                   QStringLiteral("(no password)"));
    password->addWidget(named(passwordLine, "web.password"));
    password->addStretch(1);
    // A password that did not open stays a lock until it is typed again,
    // even as none: any edit of the field sets it.
    connect(passwordLine, &QLineEdit::textEdited, passwordLine, [this] {
        // textEdited fires for the user's typing and not for setText, so a refresh that fills the
        // field does not clear this value. It must be cleared before refreshAll, which asks
        // passwordLost() again to decide whether the warning stays visible.
        edited_.web.unopenedPassword.clear();
        refreshAll();
    });
    QLabel* lost = new QLabel(QStringLiteral(
        "The password could not be opened with this user's key (it was sealed with a key that is damaged or "
        "another's): no one but this computer's user may use the web and TCP APIs. Set the password again."));
    lost->setObjectName(QStringLiteral("webPasswordLost"));
    lost->setWordWrap(true);
    lost->setMaximumWidth(600);
    lost->setStyleSheet(QStringLiteral("color:#B00020;"));
    layout->addWidget(lost);
    // Asks the edited copy, so the warning can go away as soon as the field is edited, before OK
    // is pressed.
    addRefresher([this, lost] { lost->setVisible(edited_.web.passwordLost()); });
    layout->addWidget(new QLabel(QStringLiteral("Allow access to following pages without login:")));
    auto* pages = new QListWidget;
    pages->setObjectName(QStringLiteral("web.allowWithoutLogin"));
    pages->setFixedSize(220, 150);
    // The items are created and unticked before itemChanged is connected. In the other order these
    // first changes would reach the handler, which would overwrite the stored list with an empty
    // one.
    for (const char* name : kLoginFreePages) {
        auto* item = new QListWidgetItem(QString::fromLatin1(name), pages);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A list item shows a check box only once it has a check state; the flag alone is not
        // enough. The real state comes from the refresher.
        item->setCheckState(Qt::Unchecked);
    }
    connect(pages, &QListWidget::itemChanged, pages, [this, pages] {
        std::vector<std::string>& allowed = edited_.web.allowWithoutLogin;
        // The list is rebuilt from the boxes instead of adding or removing one name. Its order is
        // then that of kLoginFreePages and its spelling that of the items: with "tally" stored,
        // ticking API gives "Tally", "API". With no box ticked it ends up empty.
        allowed.clear();
        for (int i = 0; i < pages->count(); ++i)
            if (pages->item(i)->checkState() == Qt::Checked)
                allowed.push_back(pages->item(i)->text().toStdString());
        refreshAll();
    });
    addRefresher([this, pages] {
        // Without the blocker the first setCheckState that changes a box would call the handler
        // above. That would rebuild the allowed list from boxes only partly updated, losing the
        // names further down, and start another refresh inside this one.
        const QSignalBlocker block(pages);
        for (int i = 0; i < pages->count(); ++i) {
            QListWidgetItem* item = pages->item(i);
            item->setCheckState(listsPage(edited_.web.allowWithoutLogin, item->text()) ? Qt::Checked : Qt::Unchecked);
        }
    });
    layout->addWidget(pages);
    layout->addWidget(named(chk(QStringLiteral("Allow software on this computer access without login."),
                                [](AppSettings& s) -> bool& { return s.web.allowLocal; }),
                            "web.allowLocal"));
    layout->addWidget(named(chk(QStringLiteral("Enable enhanced security on Web and TCP API"),
                                [](AppSettings& s) -> bool& { return s.web.enhancedSecurity; }),
                            "web.enhancedSecurity"));
    layout->addWidget(named(chk(QStringLiteral("Restrict access to LAN only"),
                                [](AppSettings& s) -> bool& { return s.web.lanOnly; }),
                            "web.lanOnly"));
    // Kavren's own pages always may; pages of other sites only when named here.
    QHBoxLayout* origins = settingsRow(layout, QStringLiteral("Allowed Origins"), kWebLabelWidth);
    auto* originsLine = new QLineEdit;
    originsLine->setObjectName(QStringLiteral("web.allowedOrigins"));
    // Wider than the login fields, since several origins share this one line.
    originsLine->setFixedWidth(300);
    originsLine->setPlaceholderText(QStringLiteral("(only Kavren's own pages)"));
    originsLine->setToolTip(QStringLiteral(
        "Web pages of other sites that may call the API and read the state from a browser, separated by spaces, "
        "for example http://192.168.1.20:3000; * allows every site"));
    // Taken over on Return or when the field loses focus, not at each key, so a half-typed origin
    // does not enter the settings.
    connect(originsLine, &QLineEdit::editingFinished, originsLine, [this, originsLine] {
        std::vector<std::string>& allowed = edited_.web.allowedOrigins;
        allowed.clear();
        // Any run of spaces and commas counts as one separator, and empty parts are dropped: "a, b
        // c" gives the three entries a, b and c, and a trailing comma adds nothing. A blank field
        // leaves the list empty. The entries are stored as typed, without a check of their form.
        for (const QString& entry : originsLine->text().split(QRegularExpression(QStringLiteral("[\\s,]+")),
                                                              Qt::SkipEmptyParts))
            allowed.push_back(entry.toStdString());
        refreshAll();
    });
    addRefresher([this, originsLine] {
        QStringList entries;
        for (const std::string& entry : edited_.web.allowedOrigins)
            entries << QString::fromStdString(entry);
        // A refresh caused by something else must not replace text still being typed, which
        // edited_ does not hold yet. Once the field has lost focus, the entries are shown joined
        // by single spaces, so "a,b" comes back as "a b".
        if (!originsLine->hasFocus())
            originsLine->setText(entries.join(QLatin1Char(' ')));
    });
    origins->addWidget(originsLine);
    origins->addStretch(1);

    addSection(layout, QStringLiteral("TCP API"));
    auto* tcp = new QHBoxLayout;
    tcp->setSpacing(12);
    tcp->addWidget(named(chk(QStringLiteral("Enabled"), [](AppSettings& s) -> bool& { return s.web.tcpEnabled; }),
                         "web.tcpEnabled"));
    tcp->addWidget(new QLabel(QStringLiteral("Port")));
    tcp->addWidget(named(spin(1, 65535, [](AppSettings& s) -> int& { return s.web.tcpPort; }, 70), "web.tcpPort"));
    QCheckBox* tcpLan =
        chk(QStringLiteral("Restrict access to LAN only"), [](AppSettings& s) -> bool& { return s.web.tcpLanOnly; });
    named(tcpLan, "web.tcpLanOnly");
    // The TCP interface has its own LAN restriction, separate from the web server's, and it can be
    // changed only while TCP is enabled.
    enable(tcpLan, [](const AppSettings& s) { return s.web.tcpEnabled; });
    tcp->addWidget(tcpLan);
    tcp->addStretch(1);
    layout->addLayout(tcp);

    addSection(layout, QStringLiteral("Kavren Call"));
    layout->addWidget(named(chk(QStringLiteral("Connect through the Kavren Call server (guests and other Kavren need "
                                               "no public IP or port forwarding)"),
                                [](AppSettings& s) -> bool& { return s.web.callCloud; }),
                            "web.callCloud"));
    QHBoxLayout* callServer = settingsRow(layout, QStringLiteral("Call Server"), kWebLabelWidth);
    QLineEdit* serverLine = line([](AppSettings& s) -> std::string& { return s.web.callServer; }, 300, false, {});
    named(serverLine, "web.callServer");
    // The server name matters only for connections through the call server, so the field follows
    // that box. The direct port and public address below have no such rule and stay editable
    // either way.
    enable(serverLine, [](const AppSettings& s) { return s.web.callCloud; });
    callServer->addWidget(serverLine);
    callServer->addStretch(1);
    QHBoxLayout* callIdRow = settingsRow(layout, QStringLiteral("Your Call ID"), kWebLabelWidth);
    auto* callId = new QLabel;
    callId->setObjectName(QStringLiteral("callId"));
    callId->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600;"));
    callIdRow->addWidget(callId);
    callIdRow->addSpacing(12);
    // Starts empty; showCall fills it together with the ID.
    QLabel* status = restOfRowNote(callIdRow, QString());
    status->setObjectName(QStringLiteral("callStatus"));
    // The running service, not the edited copy: read live, owned by the label.
    const auto showCall = [callId, status] {
        callId->setText(hookText(call::callIdHook));
        status->setText(hookText(call::cloudStatusHook));
    };
    // As a child of the label the timer is deleted with it, which ends the polling when the page
    // goes away.
    auto* callTimer = new QTimer(callId);
    callTimer->setInterval(kCallIdPeriodMs);
    connect(callTimer, &QTimer::timeout, callId, showCall);
    callTimer->start();
    // The first timeout comes only after a full period, so without this call the ID would stay
    // blank for the first second.
    showCall();
    QHBoxLayout* callPort = settingsRow(layout, QStringLiteral("Direct Call Port"), kWebLabelWidth);
    // A port of its own beside the web and TCP ports. The same range, 1 to 65535, applies to all
    // three, so 0 cannot be entered.
    callPort->addWidget(
        named(spin(1, 65535, [](AppSettings& s) -> int& { return s.web.callPort; }, 70), "web.callPort"));
    restOfRowNote(callPort, QStringLiteral("guests and other Kavren can also connect straight to this computer; over "
                                           "the internet forward TCP and UDP of this port to it"));
    QHBoxLayout* publicAddress = settingsRow(layout, QStringLiteral("Public Address"), kWebLabelWidth);
    // May be left empty; the note beside it says what is used then.
    publicAddress->addWidget(named(line([](AppSettings& s) -> std::string& { return s.web.callAddress; }, 220, false,
                                        QStringLiteral("e.g. 203.0.113.7")),
                                   "web.callAddress"));
    restOfRowNote(publicAddress, QStringLiteral("public IP or DNS name of this computer (optionally :port); empty = "
                                                "LAN address"));
    QHBoxLayout* direct = settingsRow(layout, QStringLiteral("Direct Address"), kWebLabelWidth);
    auto* directAddress = new QLabel;
    directAddress->setObjectName(QStringLiteral("callDirectAddress"));
    directAddress->setStyleSheet(QStringLiteral("font-weight:600;"));
    direct->addWidget(directAddress);
    direct->addSpacing(12);
    restOfRowNote(direct, QStringLiteral("other Kavren enter it under Connect to Call; the guest links use it"));
    // Unlike the Call ID, this is worked out from the edited web settings. It changes with the
    // port and public address typed above, before OK has stored them, and is blank while the hook
    // is not set.
    addRefresher([this, directAddress] {
        directAddress->setText(hookText(call::serverAddressHook, edited_.web));
    });
    // Takes the spare height at the bottom, so that the sections stay together at the top of a
    // tall window.
    layout->addStretch(1);
    return page;
}

}  // namespace kvn

// The About page: the program's version, the update, change-log, bug-report
// and news buttons, facts about this installation and the projects the
// program builds on. Read from the stored settings once, when built.
#include "app/updater/update_check.h"
#include "app/version.h"
#include "model/default_settings.h"
#include "model/folders.h"
#include "model/store.h"
#include "sources/ffmpeg_capabilities.h"
#include "ui/kit/icons.h"
#include "ui/kit/settings_widgets.h"
#include "ui/main/help_menu.h"
#include "ui/main/window_glue.h"
#include "ui/settings/settings_values.h"
#include "ui/settings/settings_window.h"
#include "ui/updater/updater_ui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSysInfo>
#include <QUrl>
#include <QVBoxLayout>

namespace kvn {

namespace {

// Holds bare pointers, so entries must refer to text that lives as long as the program, as string
// literals do.
struct ProjectLink {
    const char* text;
    const char* address;
};

constexpr ProjectLink kProjectLinks[] = {
    {"FFmpeg", "https://ffmpeg.org/"},
    {"NDI", "https://ndi.video/"},
    {"OMT Open Media Transport", "https://www.openmediatransport.org/"},
    {"Qt", "https://www.qt.io/"},
    {"RtAudio", "https://www.music.mcgill.ca/~gary/rtaudio/"},
};

// Only displayed in the facts below; nothing on this page compares or parses it.
constexpr const char* kApiCompatibility = "29.0.0.49";

// Escaping keeps a quote in the target from ending the href attribute and shows an ampersand or
// angle bracket in the text literally. Both arguments go into one arg call, which fills the
// markers in a single pass: a folder named "Show%2" keeps its name, whereas chained calls could
// take its %2 for a marker.
QString aboutLink(const QString& target, const QString& text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped());
}

// A label whose links go to the system's handler of their address.
QLabel* aboutLinkLabel(const QString& richText)
{
    // Has no parent yet; the layout it is added to gives it one.
    auto* label = new QLabel(richText);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // Must stay off for the handler below to run: with it on, QLabel opens links itself and
    // doesn't emit linkActivated.
    label->setOpenExternalLinks(false);
    QObject::connect(label, &QLabel::linkActivated, label,
                     [](const QString& target) { QDesktopServices::openUrl(QUrl(target)); });
    return label;
}

// The target is the folder as a file URL, which the desktop can open, while the visible text
// remains the plain path.
QString folderAboutLink(const QString& folder)
{
    return aboutLink(QUrl::fromLocalFile(folder).toString(), folder);
}

// The link leads to the loopback address, so a click opens the controller on this computer. The
// text shows the first local IPv4 address instead, with the same port. When the controller is
// disabled, plain text without a link is returned.
QString webControllerText(const WebSettings& web)
{
    if (!web.enabled)
        return QStringLiteral("Disabled");
    const QString port = QString::number(web.port);
    return aboutLink(QStringLiteral("http://127.0.0.1:%1/").arg(port),
                QStringLiteral("http://%1:%2").arg(localIpv4Addresses().value(0), port));
}

// Buttons appear from left to right in the order of the calls. The vertical alignment keeps each
// at its natural height instead of stretching it to that of the 64-pixel icon. The caller connects
// the returned button.
QPushButton* headerButton(QHBoxLayout* header, const QString& text)
{
    auto* button = new QPushButton(text);
    header->addWidget(button, 0, Qt::AlignVCenter);
    return button;
}

// The click handlers keep a reference to the store and run long after this function returns, so
// the store must outlive the buttons. Each connection uses its button as context and therefore
// ends with it.
void addHeader(QVBoxLayout* layout, Store& store)
{
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* icon = new QLabel;
    icon->setFixedSize(64, 64);
    icon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    header->addWidget(icon);
    auto* names = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Kavren"));
    title->setStyleSheet(QStringLiteral("font-size:22px;font-weight:700;"));
    names->addWidget(title);
    names->addWidget(greyNote(QStringLiteral("Live video production software · Version %1")
                                  .arg(QString::fromLatin1(appVersion()))));
    header->addLayout(names);
    // Takes the spare width, which pushes the buttons added after it to the right edge.
    header->addStretch(1);

    QPushButton* news = headerButton(header, QStringLiteral("Telegram"));
    news->setObjectName(QStringLiteral("telegramChannel"));
    news->setIcon(makeIcon(QStringLiteral("telegram"), QColor(QStringLiteral("#2AABEE")), 14));
    news->setToolTip(QStringLiteral("Kavren News on Telegram: news, updates and new features (%1)")
                         .arg(newsChannelLink()));
    QObject::connect(news, &QPushButton::clicked, news, [] { openNewsChannelDialog(); });

    QPushButton* bug = headerButton(header, QStringLiteral("Report a Bug…"));
    bug->setObjectName(QStringLiteral("reportBug"));
    // The report address is built at the click, so it reflects the settings of that moment and not
    // those from when the page was made.
    QObject::connect(bug, &QPushButton::clicked, bug,
                     [&store] { QDesktopServices::openUrl(bugReportUrl(store.settings)); });

    QPushButton* whatsNew = headerButton(header, QStringLiteral("What's New"));
    QObject::connect(whatsNew, &QPushButton::clicked, whatsNew, [] { updater::showChangelog(); });

    // Read once for the button's text, which isn't updated afterwards. The click handler asks
    // again, so if a version becomes known while the page is open, a button still labelled "Check
    // for Updates" opens the update dialog.
    const QString available = updater::availableVersion();
    QPushButton* update = headerButton(header, available.isEmpty() ? QStringLiteral("Check for Updates")
                                                                   : QStringLiteral("Update to ") + available);
    QObject::connect(update, &QPushButton::clicked, update, [&store] {
        if (updater::availableVersion().isEmpty())
            updater::check(true);
        else
            updater::showUpdateDialog(store);
    });
    layout->addLayout(header);
}

// Turns each fact into a pair of name and value and lays the pairs out as a two-column grid.
void addFacts(QVBoxLayout* layout, const AppSettings& stored)
{
    // An empty version means FFmpeg wasn't found, and its row then shows a red note instead.
    const QString ffmpeg = QString::fromStdString(ffmpegCapabilities().version);
    const QString storage = QString::fromStdString(storageFolder(documentsFolder().toStdString()));
    // Values are rich text, not plain text, because they end up in link labels. Text from the
    // system or the settings must be escaped here, or a "<" in it would be read as a tag;
    // aboutLink escapes its own arguments. The news row strips the scheme from a copy of the link,
    // for display only, so its target stays complete.
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("Version"), QString::fromLatin1(appVersion())},
        {QStringLiteral("News"),
         aboutLink(newsChannelLink(), QString(newsChannelLink()).remove(QStringLiteral("https://")) +
                                     QStringLiteral(" (Telegram)"))},
        {QStringLiteral("API Compatibility"), QStringLiteral("vMix API %1").arg(QLatin1String(kApiCompatibility))},
        {QStringLiteral("Platform"),
         QStringLiteral("%1 (%2)").arg(QLatin1String(kPlatformName), QSysInfo::prettyProductName().toHtmlEscaped())},
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion())},
        {QStringLiteral("Graphics"), graphicsAdapterName().toHtmlEscaped()},
        {QStringLiteral("FFmpeg"), ffmpeg.isEmpty() ? QStringLiteral("<span style='color:#B3261E'>not found</span>")
                                                    : ffmpeg.toHtmlEscaped()},
        {QStringLiteral("Output Format"),
         QString::fromStdString(stored.display.outputSize + " " + stored.display.frameRate).toHtmlEscaped()},
        {QStringLiteral("Web Controller"), webControllerText(stored.web)},
        {QStringLiteral("Settings Folder"), folderAboutLink(dataFolder())},
        {QStringLiteral("Storage Folder"), folderAboutLink(storage)},
    };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(5);
    grid->setColumnMinimumWidth(0, 150);
    // Only the value column grows with the window, so long paths get the extra width before they
    // have to wrap.
    grid->setColumnStretch(1, 1);
    // The loop over pairs has no index, so this counter keeps a name and its value on the same
    // grid row.
    int row = 0;
    for (const auto& [name, value] : rows) {
        grid->addWidget(greyNote(name), row, 0);
        grid->addWidget(aboutLinkLabel(value), row, 1);
        ++row;
    }
    layout->addLayout(grid);
}

}  // namespace

// Sections appear from top to bottom in the order they are added here. The header gets the whole
// store because its buttons act on it later, while the facts need the settings only during this
// call.
QWidget* SettingsWindow::buildAbout()
{
    const auto [page, layout] = pageFrame();
    addHeader(layout, store_);
    addSection(layout, QStringLiteral("Application"));
    addFacts(layout, store_.settings);
    addSection(layout, QStringLiteral("Links"));
    QStringList links;
    // Names and addresses are converted as Latin-1, so entries in the project table must stay
    // within that character set.
    for (const ProjectLink& project : kProjectLinks)
        links << aboutLink(QString::fromLatin1(project.address), QString::fromLatin1(project.text));
    // The separators stand only between links, not after the last. They are non-breaking spaces
    // because rich text folds a run of ordinary spaces into one.
    layout->addWidget(aboutLinkLabel(links.join(QStringLiteral("&nbsp;&nbsp;&nbsp;"))));
    layout->addWidget(greyNote(QStringLiteral("Kavren is an independent project. It reads and writes the files and "
                                              "speaks the interfaces of vMix, a trademark of its owner, with which "
                                              "it is not affiliated.")));
    // Absorbs leftover height at the bottom, so the sections stay together at the top of a tall
    // window.
    layout->addStretch(1);
    return page;
}

}  // namespace kvn

// The NDI / OMT / Desktop Capture page: network sources the discovery
// modules list now (refreshed every 3 s) or one named by hand, and the
// screens and windows of this desktop with their thumbnails.
#include "model/input_select_rules.h"
#include "sources/capture/desktop_source.h"
#include "sources/capture/window_capture.h"
#include "sources/network_source_lists.h"
#include "ui/inputselect/input_select_dialog.h"
#include "ui/inputselect/input_select_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace kvn {

namespace {

// Shows two lists behind a tab bar, one of network sources and one of screens and windows, and
// turns the current choice into an input. Each tab's widgets are gathered in a small struct of
// guarded pointers, which is copied into the signal handlers and into the collector. The network
// list is filled at once and again on a timer; the desktop list waits until its tab is first
// opened or "Refresh" is clicked. List rows carry their identity as item data, and the collect
// functions read it from there. The source lists and the refresh interval are process-wide
// settings behind two setters.
constexpr int kSourceKindRole = Qt::UserRole;
constexpr int kSourceNameRole = Qt::UserRole + 1;
// These share their numbers with the source roles above. That works because each pair is used in a
// different list, so a row never carries both.
constexpr int kTargetIdRole = Qt::UserRole;
constexpr int kTargetHandleRole = Qt::UserRole + 1;
const QSize kThumbnail(192, 108);
const QString kNoSources = QStringLiteral("No NDI or OMT sources were found on the network.");

// Returns a reference to the static pointer, so the same function serves to read and to set it. It
// is null until setNetworkSourceLists stores something.
const NetworkSourceLists*& sourceLists()
{
    static const NetworkSourceLists* lists = nullptr;
    return lists;
}

// Holds the interval in milliseconds, 3000 unless setNetworkRefreshMs changes it. It is read when
// a network tab is built, so a change does not reach a timer already running.
int& refreshMs()
{
    static int ms = 3000;
    return ms;
}

// Copied by value into handlers and the collector. A copy holds the same widgets, and its pointers
// turn null when Qt deletes them.
struct NetworkTab {
    QPointer<QListWidget> list;
    QPointer<QCheckBox> ndi, omt, lowBandwidth, audioOnly;
    QPointer<QLineEdit> address;
};

// Works like NetworkTab. Here error is the label under the list, which shows why screens or
// windows could not be listed.
struct DesktopTab {
    QPointer<QListWidget> list;
    QPointer<QLabel> error;
    QPointer<QComboBox> method;
};

// Appends one row for each source of this kind. The row text joins kind and name, as in "NDI  HOST
// (Output 1)", while both parts are also stored separately so that collectNetwork need not split
// the text again.
void addSources(QListWidget* list, const char* kind)
{
    std::vector<std::string> names;
    // Catching here keeps one kind's failure from stopping the refresh: names stays empty and the
    // other kind is still listed.
    try {
        names = networkSources(sourceLists(), kind);
    } catch (const std::exception& error) {  // a finder's failure lists none of its sources
        qWarning("%s: the source list failed: %s", kind, error.what());
    }
    for (const std::string& name : names) {
        auto* item = new QListWidgetItem(QLatin1String(kind) + QStringLiteral("  ") + QString::fromStdString(name));
        item->setData(kSourceKindRole, QLatin1String(kind));
        item->setData(kSourceNameRole, QString::fromStdString(name));
        list->addItem(item);
    }
}

// The current row is kept by its text, so the periodic refresh does not lose it.
void refreshNetwork(const NetworkTab& tab)
{
    // Must be read before clear(), which deletes the items.
    const QString current = tab.list->currentItem() ? tab.list->currentItem()->text() : QString();
    tab.list->clear();
    if (tab.ndi->isChecked())
        addSources(tab.list, "NDI");
    if (tab.omt->isChecked())
        addSources(tab.list, "OMT");
    if (tab.list->count() == 0) {
        auto* none = new QListWidgetItem(kNoSources);
        // Without flags the row can be neither selected nor enabled. collectNetwork tests for
        // exactly this, so that the message is not taken for a source name.
        none->setFlags(Qt::NoItemFlags);
        tab.list->addItem(none);
    }
    for (int row = 0; row < tab.list->count(); ++row)
        if (!current.isEmpty() && tab.list->item(row)->text() == current)
            tab.list->setCurrentRow(row);
}

QPixmap placeholderPicture()
{
    QPixmap picture(kThumbnail);
    picture.fill(QColor(QStringLiteral("#2A3038")));
    return picture;
}

// Grabs a live picture for a screen, matched by the id "screen:" plus the Qt screen name. A
// window, or a screen with no match, gets the plain placeholder. The aspect ratio is kept, so a
// 1280 x 1024 grab becomes 135 x 108.
QPixmap screenPicture(const CaptureTarget& target)
{
    if (!target.isWindow)
        for (QScreen* screen : QGuiApplication::screens())
            if (target.id == "screen:" + screen->name().toStdString())
                return screen->grabWindow(0).scaled(kThumbnail, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return placeholderPicture();
}

// A window's picture, drawn at twice the size for high-density screens.
QIcon windowIcon(const QImage& picture)
{
    QPixmap canvas(kThumbnail * 2);
    canvas.fill(Qt::transparent);
    // The canvas is 384 x 216. An 800 x 600 picture scales to 288 x 216 and is drawn at x = 48,
    // leaving equal transparent strips left and right, so all icons have one size.
    const QImage scaled = picture.scaled(kThumbnail * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.drawImage((canvas.width() - scaled.width()) / 2, (canvas.height() - scaled.height()) / 2, scaled);
    painter.end();
    // Set after painting, so that the centring above works in real pixels; with a ratio of 2 set
    // earlier, the painter's coordinates would be doubled.
    canvas.setDevicePixelRatio(2);
    return QIcon(canvas);
}

// Rebuilds the list in two steps: rows appear at once with a screen grab or a placeholder, and
// window pictures replace the placeholders as they arrive. The previous choice is found again by
// target id, not by label, since a window's label may change or repeat.
void refreshDesktop(const DesktopTab& tab)
{
    const QString current = tab.list->currentItem() ? tab.list->currentItem()->data(kTargetIdRole).toString() : QString();
    tab.list->clear();
    std::string error;
    const std::vector<CaptureTarget> targets = listScreensAndWindows(&error);
    std::vector<std::int32_t> windows;
    for (const CaptureTarget& target : targets) {
        const QString label = QString::fromStdString(target.label);
        auto* item = new QListWidgetItem(QIcon(screenPicture(target)), label);
        item->setData(kTargetIdRole, QString::fromStdString(target.id));
        // The handle is stored unsigned and compared after the same cast, so a negative value
        // still matches: -2 becomes 4294967294 on both sides.
        item->setData(kTargetHandleRole, quint32(target.windowHandle));
        item->setToolTip(label);
        tab.list->addItem(item);
        if (target.windowHandle != 0)
            windows.push_back(target.windowHandle);
    }
    tab.error->setText(QString::fromStdString(error));
    tab.error->setVisible(!error.empty());
    // Selects the first row as a fallback; the loop below moves on to the earlier target if it is
    // still there.
    if (tab.list->count() > 0)
        tab.list->setCurrentRow(0);
    for (int row = 0; row < tab.list->count(); ++row)
        if (!current.isEmpty() && tab.list->item(row)->data(kTargetIdRole).toString() == current)
            tab.list->setCurrentRow(row);
    QPointer<QListWidget> list = tab.list;
    // The pictures may come on another thread, and after the dialog closed.
    wincap::thumbnails(windows, [list](std::int32_t handle, const QImage& picture) {
        if (picture.isNull())
            return;
        // QPixmap and the list belong to the GUI thread, so only the QImage crosses over and the
        // icon is made in the queued call. The list is tested there because it may have been
        // deleted while the call was waiting.
        QMetaObject::invokeMethod(qApp, [list, handle, picture] {
            if (!list)
                return;
            const QIcon icon = windowIcon(picture);
            // Searches by handle instead of a remembered row, since another refresh may have
            // rebuilt the list meanwhile. A picture whose window is no longer listed changes
            // nothing.
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->data(kTargetHandleRole).toUInt() == quint32(handle))
                    list->item(row)->setIcon(icon);
        }, Qt::QueuedConnection);
    });
}

// A row with "Refresh" at its right end.
QPushButton* refreshRow(QVBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* refresh = new QPushButton(QStringLiteral("Refresh"));
    row->addWidget(refresh);
    layout->addLayout(row);
    return refresh;
}

// Creates the widgets and fills in the caller's struct as it goes. The returned widget owns the
// timer and is the context of the connections, so the refreshing stops when it is deleted.
QWidget* networkTab(NetworkTab& tab)
{
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    tab.list = new QListWidget;
    layout->addWidget(tab.list, 1);
    tab.ndi = new QCheckBox(QStringLiteral("NDI"));
    tab.omt = new QCheckBox(QStringLiteral("OMT"));
    tab.ndi->setChecked(true);
    tab.omt->setChecked(true);
    tab.lowBandwidth = new QCheckBox(QStringLiteral("Low Bandwidth"));
    tab.audioOnly = new QCheckBox(QStringLiteral("Audio Only"));
    layout->addWidget(tab.ndi);
    layout->addWidget(tab.omt);
    layout->addSpacing(12);
    layout->addWidget(tab.lowBandwidth);
    layout->addWidget(tab.audioOnly);
    QPushButton* refresh = refreshRow(layout);
    tab.address = new QLineEdit;
    tab.address->setPlaceholderText(
        QStringLiteral("Or type a source name / address (e.g. HOST (Output 1) or omt://host:6400)"));
    layout->addWidget(tab.address);

    // Copied only after every field is set, since later changes to tab would not reach the
    // handlers. They cannot hold a reference either, as tab is a local of desktopPage.
    const NetworkTab copy = tab;
    auto* timer = new QTimer(widget);
    QObject::connect(timer, &QTimer::timeout, widget, [copy] { refreshNetwork(copy); });
    QObject::connect(refresh, &QPushButton::clicked, widget, [copy] { refreshNetwork(copy); });
    QObject::connect(tab.ndi, &QCheckBox::toggled, widget, [copy] { refreshNetwork(copy); });
    QObject::connect(tab.omt, &QCheckBox::toggled, widget, [copy] { refreshNetwork(copy); });
    refreshNetwork(copy);
    timer->start(refreshMs());
    return widget;
}

// Builds the tab with an empty list. Grabbing screens and asking for window pictures is left to
// refreshDesktop, which desktopPage calls when the tab is first shown.
QWidget* desktopTab(DesktopTab& tab)
{
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    tab.list = new QListWidget;
    tab.list->setViewMode(QListView::IconMode);
    tab.list->setIconSize(kThumbnail);
    tab.list->setGridSize(QSize(210, 140));
    tab.list->setResizeMode(QListView::Adjust);
    tab.list->setMovement(QListView::Static);
    layout->addWidget(tab.list, 1);
    tab.error = new QLabel;
    tab.error->setWordWrap(true);
    tab.error->setStyleSheet(QStringLiteral("color:#FF6B6B;"));
    tab.error->hide();
    layout->addWidget(tab.error);
    layout->addWidget(new QLabel(QStringLiteral("Window Capture Method")));
    tab.method = new QComboBox;
    tab.method->addItems(
        {QStringLiteral("Default"), QStringLiteral("GDI"), QStringLiteral("WindowsGraphicsCapture"), QStringLiteral("DWM")});
    // The box is disabled, so its text stays at the first entry, "Default", and that is what
    // collectDesktop stores.
    tab.method->setEnabled(false);
    tab.method->setToolTip(
        QStringLiteral("Kavren captures windows with the capture API of the operating system (Qt window capture)"));
    layout->addWidget(tab.method);
    QPushButton* refresh = refreshRow(layout);
    const DesktopTab copy = tab;
    QObject::connect(refresh, &QPushButton::clicked, widget, [copy] { refreshDesktop(copy); });
    return widget;
}

// A typed name wins over the list; the current row counts only when the field is blank after
// trimming. With neither, error is set and the result is empty.
std::vector<InputSpec> collectNetwork(const NetworkTab& tab, QString& error)
{
    QString kind;
    QString name = tab.address->text().trimmed();
    if (!name.isEmpty()) {
        kind = QString::fromUtf8(typedNetworkKind(name.toStdString()).data());
    } else if (const QListWidgetItem* item = tab.list->currentItem(); item && item->flags() != Qt::NoItemFlags) {
        kind = item->data(kSourceKindRole).toString();
        name = item->data(kSourceNameRole).toString();
    }
    if (name.isEmpty()) {
        error = QStringLiteral("No NDI or OMT source selected. No sources were found on the network.");
        return {};
    }
    InputSpec wanted;
    wanted.type = kind.toStdString();
    wanted.title = name.toStdString();
    wanted.source.deviceLabel = wanted.title;
    // Set only when ticked; otherwise the field keeps the default of InputSpec.
    if (tab.lowBandwidth->isChecked())
        wanted.source.ndiLowBandwidth = true;
    if (tab.audioOnly->isChecked())
        wanted.source.ndiAudioOnly = true;
    return {wanted};
}

// Takes the title from the row's label but the source id from its item data. With no current row
// it sets error and returns nothing.
std::vector<InputSpec> collectDesktop(const DesktopTab& tab, QString& error)
{
    const QListWidgetItem* item = tab.list->currentItem();
    if (!item) {
        error = QStringLiteral("Please select a Display or Window to capture.");
        return {};
    }
    InputSpec wanted;
    wanted.type = "Desktop";
    wanted.title = item->text().toStdString();
    wanted.source.deviceLabel = wanted.title;
    wanted.source.desktopSourceId = item->data(kTargetIdRole).toString().toStdString();
    wanted.source.captureMethod = tab.method->currentText().toStdString();
    return {wanted};
}

}  // namespace

// Keeps the pointer without taking ownership, so the lists must outlive their use here. Each
// refresh reads it again, so open pages follow a change at their next refresh.
void setNetworkSourceLists(const NetworkSourceLists* lists) { sourceLists() = lists; }

// Zero and negative values become 1 ms, because a QTimer with interval 0 would fire on every pass
// of the event loop.
void setNetworkRefreshMs(int ms) { refreshMs() = std::max(ms, 1); }

QWidget* desktopPage(InputSelect& dialog)
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = makePage(layout);
    auto* tabs = new QTabBar;
    tabs->addTab(QStringLiteral("Network"));
    tabs->addTab(QStringLiteral("Local Desktop Capture"));
    layout->addWidget(tabs);
    auto* stack = new QStackedWidget;
    NetworkTab network;
    DesktopTab desktop;
    stack->addWidget(networkTab(network));
    stack->addWidget(desktopTab(desktop));
    layout->addWidget(stack, 1);
    // Tabs and stacked widgets are added in the same order, so one index serves both. The desktop
    // list is filled only while empty, so returning to the tab keeps its rows and choice.
    QObject::connect(tabs, &QTabBar::currentChanged, stack, [stack, desktop](int index) {
        stack->setCurrentIndex(index);
        if (index == 1 && desktop.list && desktop.list->count() == 0)
            refreshDesktop(desktop);
    });
    for (QListWidget* list : {network.list.data(), desktop.list.data()})
        QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, [&dialog] { dialog.ok(); });
    // The tab in front decides which choice counts; a name typed on the network tab is ignored
    // while the desktop tab shows. If a needed widget is gone, the result is empty and error stays
    // as it was.
    dialog.collectors[QStringLiteral("NDI / OMT / Desktop Capture")] = [network, desktop,
                                                                       tabs = QPointer<QTabBar>(tabs)](QString& error) {
        if (!tabs || !network.list || !network.address || !desktop.list || !desktop.method)
            return std::vector<InputSpec>();
        return tabs->currentIndex() == 0 ? collectNetwork(network, error) : collectDesktop(desktop, error);
    };
    return page;
}

}  // namespace kvn

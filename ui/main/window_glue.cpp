/*
 * Turns a window's name into an opened or closed window, or into a toast when nothing opens, and
 * builds two windows by hand. toggleWindow tries to close first and otherwise passes the name to
 * runFunctionOrNotice, which asks openDialog and falls back to showNotice; openAudioMixerWindow
 * gives the same notice when its hook is empty. In the news dialog the button, the text link and
 * the QR code take their target from newsChannelLink, so they cannot disagree. The one state kept
 * between calls is the pointer to that dialog.
 */
#include "ui/main/window_glue.h"

#include "app/main_window_hooks.h"
#include "app/module_registry.h"
#include "app/window_getters.h"
#include "sources/generated/qr_encoder.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/main/main_window.h"
#include "ui/windows/message_boxes.h"
#include "ui/windows/window.h"

#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kvn {

namespace {

// The channel is ours to choose: the dialog's title, handle and address.
const char* const kChannelName = "Kavren News";
const char* const kChannelHandle = "@kavren_news";
// Opened by the button and the link and encoded in the QR code; the short form below is only
// visible text, so the two must change together.
const char* const kChannelLink = "https://t.me/kavren_news";
const char* const kChannelShortLink = "t.me/kavren_news";

void showNotice(const QString& name)
{
    showToast(name + QStringLiteral(": coming in the next build"), 2500);
}

}  // namespace

bool runFunctionOrNotice(const QString& name)
{
    if (openDialog(name.toStdString()))
        return true;
    showNotice(name);
    return false;
}

void toggleWindow(const WindowGetterRegistry* getters, const QString& name)
{
    const WindowGetterEntry* getter = getters ? getters->find(name.toStdString()) : nullptr;
    // An unknown name, an entry without a getter, a null window and a hidden window all fall
    // through to opening; only a visible window is closed.
    if (getter && getter->get) {
        QWidget* window = getter->get();
        if (window && window->isVisible()) {
            window->close();
            return;
        }
    }
    runFunctionOrNotice(name);
}

void openAudioMixerWindow(const MainWindowHooks* hooks)
{
    const auto& mixerPanel = hookOf(hooks, kAudioMixerPanel);
    if (!mixerPanel) {
        showNotice(QStringLiteral("Audio Mixer"));
        return;
    }
    MainWindow* main = MainWindow::instance();
    auto* window = new Window(QStringLiteral("Audio Mixer"), 900, 420, main, true);
    window->hideFooter();
    window->bodyLayout->setContentsMargins(0, 0, 0, 0);
    // A hook that returns null leaves the window open with an empty body.
    if (QWidget* mixer = mixerPanel(true, window, {}))
        window->bodyLayout->addWidget(mixer);
    window->show();
    // The mixer is not shown twice.
    if (main)
        main->showBottomTab(QString());
}

QString newsChannelLink()
{
    return QString::fromLatin1(kChannelLink);
}

void openNewsChannelDialog()
{
    // The QPointer turns null by itself when the dialog is destroyed, so the next call builds a
    // new one instead of using a dead pointer.
    static QPointer<Window> open;
    if (open) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new Window(QString::fromLatin1(kChannelName), 420, 0, MainWindow::instance(), true);
    open = window;
    window->bodyLayout->setSpacing(10);

    auto* handle = new QLabel(QStringLiteral("<b>%1</b>").arg(QString::fromLatin1(kChannelHandle)), window->body);
    handle->setTextFormat(Qt::RichText);
    handle->setStyleSheet(QStringLiteral("color:#FFFFFF;font-size:15px;"));
    window->bodyLayout->addWidget(handle);

    auto* about = new QLabel(QStringLiteral("News, updates and new features of Kavren, as they come out."),
                             window->body);
    about->setWordWrap(true);
    about->setAlignment(Qt::AlignHCenter);
    about->setStyleSheet(QStringLiteral("color:#D8DADD;"));
    window->bodyLayout->addWidget(about);

    auto* openButton = new Btn(QStringLiteral("Open in Telegram"), QString(), window->body);
    openButton->setIcon(makeIcon(QStringLiteral("telegram"), Qt::white, 14));
    openButton->setMinimumHeight(30);
    openButton->setStyleSheet(QStringLiteral(
        "QPushButton{background:#229ED9;border:1px solid #2AABEE;color:#FFFFFF;font-weight:600;padding:0px 14px;}"
        "QPushButton:hover{background:#2AABEE;}"));
    QObject::connect(openButton, &QPushButton::clicked, [] { QDesktopServices::openUrl(QUrl(newsChannelLink())); });
    window->bodyLayout->addWidget(openButton);

    // The two-argument arg() fills both places in one pass, so a percent sign in the address is
    // not taken for a place marker.
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\" style=\"color:#4FB7F0;\">%2</a>")
                                .arg(newsChannelLink(), QString::fromLatin1(kChannelShortLink)),
                            window->body);
    link->setTextFormat(Qt::RichText);
    link->setOpenExternalLinks(true);
    link->setTextInteractionFlags(Qt::TextBrowserInteraction);
    window->bodyLayout->addWidget(link);

    auto* code = new QLabel(window->body);
    code->setPixmap(qrPixmap(newsChannelLink(), 6));
    window->bodyLayout->addWidget(code);

    auto* caption = new QLabel(QStringLiteral("Scan with the phone's camera"), window->body);
    caption->setAlignment(Qt::AlignHCenter);
    caption->setStyleSheet(QStringLiteral("color:#9AA3AD;"));
    window->bodyLayout->addWidget(caption);

    QPushButton* close = window->addButton(QStringLiteral("Close"), true, false);
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    // The window was made with height 0, so its size is taken from the contents here, after the
    // last row and button are in.
    window->adjustSize();
    window->show();
}

QPixmap qrPixmap(const QString& text, int scale)
{
    gen::QrOptions options;  // level M at least, raised when it fits; automatic mask
    const gen::QrSymbol symbol = gen::qrEncode(text.toStdString(), options, nullptr);
    // An encoder result without modules and a scale of 0 or less both end as a null pixmap.
    if (symbol.size <= 0 || scale <= 0)
        return {};
    // Four light modules on either side add 8: a symbol of 25 modules at scale 6 gives 6 * 33 =
    // 198 pixels.
    const int side = scale * (symbol.size + 8);
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // With a pen, drawRect would come out one pixel wider and higher, and dark modules would spill
    // into their neighbours.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    // The offset of 4 skips the quiet zone; at scale 6, module (0, 0) covers pixels 24 to 29 both
    // ways.
    for (int row = 0; row < symbol.size; ++row)
        for (int column = 0; column < symbol.size; ++column)
            if (symbol.dark(column, row))
                painter.drawRect((column + 4) * scale, (row + 4) * scale, scale, scale);
    painter.end();
    return QPixmap::fromImage(image);
}

}  // namespace kvn

// A window of another program for the capture tests: one plain colour,
// a title and a size, steered by files that appear in its folder (Qt takes
// --title for itself, hence --label):
//   window_target --label T [--size WxH] [--color C] [--quit-on FILE]
//                 [--retitle-on FILE --new-label T] [--fullscreen-on FILE]
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString title = QStringLiteral("KvnTarget"), newTitle, quitOn, retitleOn, fullscreenOn;
    QString color = QStringLiteral("#ff0000");
    int width = 640, height = 360;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& name = args[i];
        const QString& value = args[i + 1];
        if (name == "--label")
            title = value;
        else if (name == "--size") {
            width = value.section('x', 0, 0).toInt();
            height = value.section('x', 1, 1).toInt();
        } else if (name == "--color")
            color = value;
        else if (name == "--quit-on")
            quitOn = value;
        else if (name == "--retitle-on")
            retitleOn = value;
        else if (name == "--new-label")
            newTitle = value;
        else if (name == "--fullscreen-on")
            fullscreenOn = value;
    }
    QWidget window;
    window.setWindowTitle(title);
    window.setStyleSheet("background-color: " + color + ";");
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(color));
    window.setPalette(palette);
    window.setFixedSize(width, height);
    window.show();

    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!quitOn.isEmpty() && QFile::exists(quitOn))
            app.quit();
        if (!retitleOn.isEmpty() && QFile::exists(retitleOn) && window.windowTitle() != newTitle)
            window.setWindowTitle(newTitle);
        if (!fullscreenOn.isEmpty() && QFile::exists(fullscreenOn) && !window.isFullScreen()) {
            window.setMinimumSize(0, 0);
            window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            window.showFullScreen();
        }
    });
    poll.start(50);
    return app.exec();
}

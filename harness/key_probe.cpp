// A window that shows what the keyboard typed into it, for scripts that
// type from outside (SendKeys, xdotool):
//   kvn.hook("keyProbe")  opens "Kavren Key Probe" in the middle of the
//                         screen with its line edit focused, empty; "ok".
//                         Keys reach it once it is the active window
//                         (kvn.activeWindow), which scripts wait for.
// The window's texts (kvn.widgetTexts) are the line edit's text and the
// label "keys:" followed by the names of the keys that typed no text
// ("Return", "F16"), in order.
#include "app/test_hooks.h"
#include "harness/harness_hooks.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace kvn {
namespace {

class KeyProbe : public QWidget {
public:
    KeyProbe()
    {
        setWindowTitle(QStringLiteral("Kavren Key Probe"));
        setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(this);
        line_ = new QLineEdit(this);
        keys_ = new QLabel(QStringLiteral("keys:"), this);
        layout->addWidget(line_);
        layout->addWidget(keys_);
        line_->installEventFilter(this);
        resize(400, 80);
    }

    void start()
    {
        line_->clear();
        keys_->setText(QStringLiteral("keys:"));
        // Centred on the screen, where the pointer starts: without a window
        // manager the keyboard follows the pointer until a window takes it.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->geometry().center() - rect().center());
        show();
        raise();
        activateWindow();
        line_->setFocus();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == line_ && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const bool modifier = key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control ||
                                  key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta;
            if (!modifier && (key->text().isEmpty() || key->text().at(0).isSpace()))
                keys_->setText(keys_->text() + u' ' + QKeySequence(key->key()).toString());
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QLineEdit* line_;
    QLabel* keys_;
};

std::string openKeyProbe()
{
    static QPointer<KeyProbe> probe;
    if (!probe)
        probe = new KeyProbe;
    probe->start();
    return "ok";
}

}  // namespace

void harness::addKeyProbe(TestHookRegistry& hooks)
{
    hooks.add({"keyProbe", [](const std::string&) { return openKeyProbe(); }});
}

}  // namespace kvn

#include "ui/windows/message_boxes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <exception>

namespace kvn {

QWidget* mainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QMainWindow"))
            return widget;
    }
    return nullptr;
}

void showToast(const QString& text, int ms)
{
    auto* label = new QLabel(text, nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    label->setTextFormat(Qt::PlainText);  // names and errors may hold "<"
    label->setWindowTitle(text);  // window lists and screen readers name the note by it
    label->setStyleSheet(
        QStringLiteral("background:#0A0F14;color:#fff;border:1px solid #3E4854;padding:8px 14px;font-size:12px;"));
    label->adjustSize();
    QRect reference;
    if (QWidget* main = mainWindow())
        reference = main->geometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        reference = screen->availableGeometry();
    label->move(reference.center().x() - label->width() / 2, reference.bottom() - 90);
    label->show();
    QTimer::singleShot(std::max(ms, 0), label, &QObject::deleteLater);
}

void showWarning(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, mainWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void warnOnFailure(const std::function<void()>& action, const QString& title)
{
    try {
        action();
    } catch (const std::exception& error) {
        showWarning(QString::fromUtf8(error.what()), title);
    }
}

bool confirmQuestion(const QString& text, const QString& title) { return Question(text, title).ask(); }

Question::Question(const QString& text, const QString& title)
    : box_(std::make_unique<QMessageBox>(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                                         mainWindow()))
{
    box_->setTextFormat(Qt::PlainText);
}

Question::~Question() = default;

bool Question::ask() { return box_->exec() == QMessageBox::Yes; }

void Question::withdraw()
{
    if (box_->isVisible())
        box_->done(QMessageBox::No);
}

bool Question::isOpen() const { return box_->isVisible(); }

}  // namespace kvn

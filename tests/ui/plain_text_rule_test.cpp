// The rule that a label or a tool tip shows plain text unless its code
// asked for markup: texts that name files in markup are shown as written,
// and the kernel sees none of those files opened, whichever way the text
// reaches the window; markup the program asks for still shows, with the
// outside text in it escaped.
#include "app/plain_text_rule.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace kvn {
namespace {

// The names of the files opened in a folder since the last look, as the
// kernel reports them.
class Opens {
public:
    explicit Opens(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(fd_, folder.toLocal8Bit().constData(), IN_OPEN);
    }
    ~Opens() { ::close(fd_); }
    Opens(const Opens&) = delete;
    Opens& operator=(const Opens&) = delete;

    std::vector<std::string> since()
    {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0)
                    names.emplace_back(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        return names;
    }

private:
    int fd_;
};

// A folder with a picture and a style sheet that hostile texts name.
struct Named {
    QTemporaryDir folder;
    QString picture = folder.filePath(QStringLiteral("picture.png"));
    QString sheet = folder.filePath(QStringLiteral("sheet.css"));
    Opens opens{folder.path()};

    Named()
    {
        QImage(8, 8, QImage::Format_RGB32).save(picture);
        QFile file(sheet);
        file.open(QIODevice::WriteOnly);
        file.write("b { color: red; background-image: url(picture.png); }");
        file.close();
        opens.since();
    }

    // Texts that have Qt's rich text read a file: a picture, a table's
    // background, a style's background, a style sheet.
    QStringList hostile() const
    {
        return {QStringLiteral("<b>Camera</b><img src=\"%1\">").arg(picture),
                QStringLiteral("<table background=\"%1\"><tr><td>Camera</td></tr></table>").arg(picture),
                QStringLiteral("<span style=\"background-image:url(%1)\">Camera</span>").arg(picture),
                QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\"><b>Camera</b>").arg(sheet)};
    }
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A help event at `widget`'s point, as the mouse resting there sends one.
void askForTip(QWidget* widget, const QPoint& at = QPoint(4, 4))
{
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    settle();
}

// QToolTip's label while a tip shows; null when none does.
QLabel* shownTip()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return qobject_cast<QLabel*>(widget);
    return nullptr;
}

// What a label shows: its format and its text.
std::string shown(const QLabel* label)
{
    return label ? std::to_string(label->textFormat()) + " " + label->text().toStdString() : "no label";
}
std::string tipShown() { return shown(shownTip()); }

void hideTip()
{
    if (QLabel* tip = shownTip())
        tip->hide();
    settle();
}

class PlainTextRule : public ::testing::Test {
protected:
    static void SetUpTestSuite() { installPlainTextRule(*qApp); }
    void TearDown() override { hideTip(); }
    Named named;
};

TEST_F(PlainTextRule, TheJudgeSeesRichTextReadWhatItNames)
{
    for (const QString& text : named.hostile()) {
        QLabel label;
        label.setTextFormat(Qt::RichText);  // asked for: the rule leaves it
        label.setText(text);
        label.show();
        settle();
        EXPECT_FALSE(named.opens.since().empty()) << "rich text reads what " << text.toStdString() << " names";
    }
}

TEST_F(PlainTextRule, ALabelShowsMarkupAsWrittenWhicheverWayItComes)
{
    // Each way a label meets its text: made with it and shown, asked its
    // size first, given it while on the screen, in a message box.
    const std::pair<const char*, std::function<std::string(const QString&)>> roads[] = {
        {"shown", [](const QString& text) {
             QWidget window;
             auto* label = new QLabel(text, &window);
             (new QVBoxLayout(&window))->addWidget(label);
             window.show();
             settle();
             return shown(label);
         }},
        {"sized before shown", [](const QString& text) {
             QLabel label(text);
             label.setWordWrap(true);
             label.adjustSize();
             return shown(&label);
         }},
        {"given it on the screen", [](const QString& text) {
             QWidget window;
             auto* layout = new QVBoxLayout(&window);
             window.show();
             settle();
             auto* label = new QLabel(&window);
             layout->addWidget(label);
             label->show();
             settle();
             label->setText(text);
             settle();
             return shown(label);
         }},
        {"in a message box", [](const QString& text) {
             QMessageBox box(QMessageBox::Warning, QStringLiteral("Kavren"), text);
             box.setInformativeText(text);
             box.show();
             settle();
             const auto* main = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
             const auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
             return shown(main) == shown(informative) ? shown(main) : "the informative text differs";
         }},
    };
    for (const auto& [road, show] : roads)
        for (const QString& text : named.hostile()) {
            EXPECT_EQ(show(text), std::to_string(Qt::PlainText) + " " + text.toStdString()) << road;
            EXPECT_EQ(named.opens.since(), std::vector<std::string>()) << road << ": " << text.toStdString();
        }
}

TEST_F(PlainTextRule, AToolTipShowsMarkupAsWrittenWhicheverWidgetAsks)
{
    // A widget's own tip, an item's in a list, an action's in a menu.
    for (const QString& text : named.hostile()) {
        const std::string expected = std::to_string(Qt::PlainText) + " " + text.toStdString();
        QWidget widget;
        widget.resize(100, 40);
        widget.setToolTip(text);
        widget.show();
        settle();
        askForTip(&widget);
        EXPECT_EQ(tipShown(), expected) << "a widget's tip";
        hideTip();

        QListWidget list;
        (new QListWidgetItem(QStringLiteral("Camera"), &list))->setToolTip(text);
        list.show();
        settle();
        askForTip(list.viewport(), list.visualItemRect(list.item(0)).center());
        EXPECT_EQ(tipShown(), expected) << "an item's tip";
        hideTip();

        QMenu menu;
        menu.setToolTipsVisible(true);
        menu.addAction(QStringLiteral("Camera"))->setToolTip(text);
        menu.popup(QPoint(200, 200));
        settle();
        askForTip(&menu, menu.actionGeometry(menu.actions().first()).center());
        EXPECT_EQ(tipShown(), expected) << "an action's tip";
        menu.close();
        hideTip();
        EXPECT_EQ(named.opens.since(), std::vector<std::string>()) << text.toStdString();
    }
}

TEST_F(PlainTextRule, MarkupAskedForShowsWithTheOutsideTextEscaped)
{
    const QString name = named.hostile().first();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(&window);
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<b>") + name.toHtmlEscaped() +
                   QStringLiteral("</b> <span style='color:red'>live</span>"));
    layout->addWidget(label);
    auto* mark = new QWidget(&window);
    mark->setFixedSize(40, 20);
    setRichToolTip(mark, QStringLiteral("<b>Help</b> for ") + name.toHtmlEscaped());
    layout->addWidget(mark);
    auto* plain = new QWidget(&window);
    plain->setFixedSize(40, 20);
    plain->setToolTip(name);
    layout->addWidget(plain);
    window.show();
    settle();
    EXPECT_EQ(label->textFormat(), Qt::RichText) << "asked for markup";
    QTextDocument document;
    document.setHtml(label->text());
    EXPECT_EQ(document.toPlainText().toStdString(), name.toStdString() + " live") << "the name as written";

    askForTip(mark);
    EXPECT_EQ(tipShown(), std::to_string(Qt::RichText) + " <b>Help</b> for " + name.toHtmlEscaped().toStdString())
        << "the marked widget's tip is rich";
    // The mouse moves on while that tip shows: the next is plain.
    askForTip(plain);
    EXPECT_EQ(tipShown(), std::to_string(Qt::PlainText) + " " + name.toStdString());
    EXPECT_EQ(named.opens.since(), std::vector<std::string>());
}

}  // namespace
}  // namespace kvn

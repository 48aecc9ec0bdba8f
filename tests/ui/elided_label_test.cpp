// The label of texts of any length: what fits shows, elided; its width asks
// for a few characters only; the whole text stays its text and tool tip.
#include "ui/kit/labels.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>
#include <gtest/gtest.h>

namespace kvn {
namespace {

const QString kLong = "REC STOPPED: NO SPACE LEFT ON DEVICE; THE FILE KEEPS ITS FIRST 28.2 S";

// A line of a fixed width holding the label beside a fixed block, as the
// status line holds its tiles.
struct Line {
    QWidget line;
    ElidedLabel* label = new ElidedLabel(&line);
    explicit Line(int width)
    {
        auto* layout = new QHBoxLayout(&line);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* block = new QWidget(&line);
        block->setFixedWidth(100);
        layout->addWidget(block);
        layout->addWidget(label);
        line.setFixedWidth(width);
    }
    void show(const QString& text)
    {
        label->setText(text);
        line.show();
        line.layout()->activate();
        QApplication::processEvents();
    }
};

TEST(ElidedLabel, ALongTextNeverWidensItsLine)
{
    Line line(300);
    line.show(kLong);
    EXPECT_EQ(line.line.width(), 300);
    EXPECT_LT(line.line.minimumSizeHint().width(), 300) << "the line asks for no more room";
    EXPECT_TRUE(line.label->isElided());
    EXPECT_EQ(line.label->text(), kLong) << "the whole text stays its text";
    EXPECT_LE(line.label->geometry().right(), 299);

    line.show("REC 00:01:02");
    EXPECT_FALSE(line.label->isElided()) << "a short text shows whole";
}

TEST(ElidedLabel, TheKeptCharactersSetItsNarrowest)
{
    ElidedLabel label;
    label.setText(kLong);
    const int few = label.minimumSizeHint().width();
    label.keepInSight(40);
    EXPECT_GT(label.minimumSizeHint().width(), few);
    EXPECT_LT(label.minimumSizeHint().width(), label.sizeHint().width());
    label.setText("REC");
    EXPECT_EQ(label.minimumSizeHint().width(), QLabel("REC").minimumSizeHint().width()) << "never more than its text";
}

// The tool tip while elided: the whole text first, then the owner's tip
// unless that holds it already; none of its own while it fits.
TEST(ElidedLabel, TheToolTipHasTheWholeTextWhileElided)
{
    const auto tipOf = [](ElidedLabel& label) {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&label, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    Line line(200);
    line.show(kLong);
    EXPECT_EQ(tipOf(*line.label), kLong);
    line.label->setToolTip("Recording");
    EXPECT_EQ(tipOf(*line.label), kLong + "\nRecording");
    line.label->setToolTip("All: " + kLong);
    EXPECT_EQ(tipOf(*line.label), "All: " + kLong);

    line.label->setTextFormat(Qt::RichText);
    line.show("<b>FPS:</b> 50&nbsp;&nbsp;<b>Render Time:</b> 3.1 ms&nbsp;&nbsp;<b>CPU Kavren:</b> 12 %");
    line.label->setToolTip({});
    EXPECT_TRUE(line.label->isElided());
    EXPECT_EQ(tipOf(*line.label), "FPS: 50  Render Time: 3.1 ms  CPU Kavren: 12 %") << "rich text as its plain text";
}

}  // namespace
}  // namespace kvn

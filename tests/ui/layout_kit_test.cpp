// The flow layout's placement and the new-feature marks with their clock.
#include "ui/kit/flow_layout.h"
#include "ui/kit/layout_store.h"
#include "ui/kit/new_features.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QDateTime>
#include <QSettings>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// Hands the layout whatever hint holds. The field is public and not const, so a test can change an
// item's size after it was added.
class FixedWidget : public QWidget {
public:
    FixedWidget(QSize size, QWidget* parent) : QWidget(parent), hint(size) {}
    QSize sizeHint() const override { return hint; }
    QSize hint;
};

TEST(FlowLayout, WrapsRowsLikeWordsInAParagraph)
{
    QWidget host;
    auto* flow = new FlowLayout(&host, 3);
    flow->setContentsMargins(4, 4, 4, 4);  // not used by the placement
    std::vector<FixedWidget*> items;
    for (int i = 0; i < 5; ++i) {
        items.push_back(new FixedWidget({106, 168}, &host));
        flow->addWidget(items.back());
    }
    // The placement is asked for directly, so the host needs no show. Two items take 106 + 3 + 106
    // = 215 of the 300; a third would end at 218 + 106 = 324 and wraps.
    flow->setGeometry(QRect(0, 0, 300, 1000));
    EXPECT_EQ(items[0]->geometry(), QRect(0, 0, 106, 168));
    EXPECT_EQ(items[1]->geometry(), QRect(109, 0, 106, 168));
    EXPECT_EQ(items[2]->geometry(), QRect(0, 171, 106, 168));
    // Five items at two a row give three rows with two gaps: 504 + 6 = 510.
    EXPECT_EQ(flow->heightForWidth(300), 3 * 168 + 2 * 3);

    // A taller item in a row pushes the next row below it; a hidden one takes no place.
    items[1]->hint = QSize(106, 200);
    // Changing hint alone tells nobody; this call announces that the size hint is no longer the
    // old one.
    items[1]->updateGeometry();
    items[3]->hide();
    flow->setGeometry(QRect(0, 0, 300, 1000));
    // The row is as tall as its tallest item, so the next one starts at 200 + 3.
    EXPECT_EQ(items[2]->geometry().topLeft(), QPoint(0, 203));
    // Item 4 moves up into the place beside item 2 that the hidden item 3 gave up.
    EXPECT_EQ(items[4]->geometry().topLeft(), QPoint(109, 203));
    // Wider than the rectangle: its own row, sticking out.
    EXPECT_EQ(flow->heightForWidth(50), 168 + 200 + 168 + 168 + 3 * 3);
}

TEST(FlowLayout, EmptyAndOutOfRange)
{
    QWidget host;
    // Without a parent no widget owns the layout, so it may live on the stack.
    FlowLayout flow(nullptr, 4);
    EXPECT_EQ(flow.heightForWidth(300), 0);
    EXPECT_FALSE(flow.minimumSize().isValid());
    EXPECT_FALSE(flow.sizeHint().isValid());
    // Qt walks a layout by index until it gets null, so an index outside the list has to answer
    // null.
    EXPECT_EQ(flow.itemAt(-1), nullptr);
    EXPECT_EQ(flow.itemAt(0), nullptr);
    EXPECT_EQ(flow.takeAt(0), nullptr);
    EXPECT_TRUE(flow.hasHeightForWidth());
}

// Settings and clock outlive a single test, so both are put into a known state before and after
// each one.
class NewFeatures : public ::testing::Test {
protected:
    NewFeatures()
    {
        layoutSettings().clear();
        // The lambda reads now on every call, so adding to now in a test moves the time the
        // feature code sees.
        newFeatureClock() = [this] { return now; };
    }
    ~NewFeatures() override
    {
        // The test's clock holds a pointer to this fixture and must be replaced before the fixture
        // goes.
        newFeatureClock() = [] { return QDateTime::currentMSecsSinceEpoch(); };
        layoutSettings().clear();
    }
    static constexpr std::int64_t kDay = 86400000;
    std::int64_t now = 1700000000000;
};

TEST_F(NewFeatures, NewForThirtyDaysFromTheFirstQuestion)
{
    // Asking is what starts the period: the first call stores the current time under the feature's
    // name.
    EXPECT_TRUE(isNewFeature("renderGraph"));
    EXPECT_EQ(layoutSettings().value("newFeatures/first/renderGraph").toLongLong(), now);
    now += 29 * kDay;
    EXPECT_TRUE(isNewFeature("renderGraph"));
    EXPECT_EQ(newFeatureSuffix("renderGraph"), QStringLiteral("  \u25CF"));
    // 29 + 2 = 31 days after the first question, just past the limit.
    now += 2 * kDay;
    EXPECT_FALSE(isNewFeature("renderGraph"));
    EXPECT_EQ(newFeatureSuffix("renderGraph"), QString());
}

TEST_F(NewFeatures, SeenIsFinalAndKeptOnce)
{
    markFeatureSeen("networkTest");
    markFeatureSeen("networkTest");
    EXPECT_EQ(layoutSettings().value("newFeatures/seen").toStringList(), QStringList{"networkTest"});
    EXPECT_FALSE(isNewFeature("networkTest"));
    QPushButton button;
    markNewFeature(&button, "networkTest");
    EXPECT_EQ(button.findChild<Dot*>(), nullptr);
}

TEST_F(NewFeatures, OffMeansNoDotsAndNothingWritten)
{
    setNewFeaturesOff(true);
    QPushButton button;
    markNewFeature(&button, "audioRecorder");
    EXPECT_EQ(button.findChild<Dot*>(), nullptr);
    EXPECT_EQ(newFeatureSuffix("audioRecorder"), QString());
    // Neither call above stored a first time, so the thirty days have not begun.
    EXPECT_FALSE(layoutSettings().contains("newFeatures/first/audioRecorder"));
}

TEST_F(NewFeatures, TheDotSitsTopRightAndGoesOnAClickThatStillReachesTheControl)
{
    QPushButton button(QStringLiteral("Go"));
    button.resize(80, 24);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    markNewFeature(&button, "overlay.marks");
    Dot* dot = button.findChild<Dot*>();
    ASSERT_NE(dot, nullptr);
    button.show();
    QApplication::processEvents();
    EXPECT_EQ(dot->geometry(), QRect(80 - 9 - 1, 1, 9, 9));
    // 8 - 9 - 1 would be -2; the position stops at the left edge instead.
    button.resize(8, 24);
    QApplication::processEvents();
    EXPECT_EQ(dot->x(), 0);
    button.resize(80, 24);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // Press and release both go to the button itself, since a click needs the pair inside its
    // area.
    QApplication::sendEvent(&button, &press);
    QApplication::sendEvent(&button, &release);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(dot->isVisible());
    EXPECT_FALSE(isNewFeature("overlay.marks"));
}

TEST_F(NewFeatures, RestingThePointerHidesTheDotOnlyAfter600Ms)
{
    QPushButton button(QStringLiteral("Go"));
    markNewFeature(&button, "levels.input");
    Dot* dot = button.findChild<Dot*>();
    ASSERT_NE(dot, nullptr);
    button.show();
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &enter);
    QTest::qWait(200);
    QApplication::sendEvent(&button, &leave);
    // 200 + 600 ms have now passed since the pointer entered. The dot would be gone had leaving
    // not stopped the count.
    QTest::qWait(600);
    EXPECT_TRUE(dot->isVisible());
    QApplication::sendEvent(&button, &enter);
    // The count starts anew on the second entry; 800 ms leaves some room beyond the 600.
    QTest::qWait(800);
    EXPECT_FALSE(dot->isVisible());
    EXPECT_FALSE(isNewFeature("levels.input"));
}

}  // namespace
}  // namespace kvn

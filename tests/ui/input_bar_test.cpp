// The input bar's category squares on the program's store: their labels,
// widths, text colours and tool tips for the names a show may hold, the
// filter press and the drops that assign a category.
#include "model/store.h"
#include "ui/main/input_bar.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace kvn {
namespace {

// Checks the category squares in two stages: first the plain functions that turn a list of names
// into labels, widths, tool tips and text colours, then CategorySquare widgets that are drawn and
// sent mouse and drag events. The event tests act on the process-wide Store, which their fixture
// fills with one known input before each test and marks as saved afterwards. Results are read back
// from that store, including whether the action marked the show unsaved.
const QString kInputMime = QStringLiteral("application/x-kavren-input");

TEST(CategorySquares, LabelsWidthsAndToolTips)
{
    const std::string longName(300, 'W');
    // The position in the list is the category's index. Six names cover 0 to 5, so index 6 falls
    // back to its default name.
    const std::vector<std::string> names{"All", "Red", "Guests", "Tom & Jerry", "Purple", longName};
    struct Case {
        int index;
        QString label;
        QString toolTipName;
    };
    const Case cases[] = {
        {0, "", ""},                              // square 0 never shows a name
        {1, "", "Red"},                           // the default name shows no label
        {2, "Guests", "Guests"},
        {3, "Tom & Jerry", "Tom & Jerry"},        // "&" is text, not a mnemonic
        {5, QString::fromStdString(longName), QString::fromStdString(longName)},
        {6, "", "Blue"},                          // beyond a short list: the default
    };
    QFont font;
    font.setPixelSize(11);
    for (const Case& c : cases) {
        EXPECT_EQ(categoryLabel(names, c.index), c.label) << c.index;
        const int width = categorySquareWidth(c.label, font);
        if (c.label.isEmpty())
            EXPECT_EQ(width, 22);
        else
            EXPECT_EQ(width, std::clamp(QFontMetrics(font).horizontalAdvance(c.label) + 12, 22, 140));
        EXPECT_LE(width, 140);
        const QString tip = categoryToolTip(names, c.index);
        if (c.index == 0)
            EXPECT_EQ(tip, "Show all Inputs (double-click to name the colours)");
        else
            EXPECT_EQ(tip, QStringLiteral("Show Inputs assigned to %1 category (double-click to rename, drag an "
                                          "Input here to assign it)").arg(c.toolTipName));
    }
    EXPECT_EQ(categorySquareWidth(QString::fromStdString(longName), font), 140);
    // An empty list means default names, which show no label, though categoryName still returns
    // them.
    EXPECT_EQ(categoryLabel({}, 2), "");
    EXPECT_EQ(categoryName({}, 4), "Purple");
}

// Counts the pixels of a rendered square near pure black and pure white.
std::pair<int, int> blackAndWhite(CategorySquare& square)
{
    const QImage image = square.grab().toImage();
    int black = 0, white = 0;
    // Leaves out 3 rows and 6 columns at each edge, so that a border is not counted as text.
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 6; x < image.width() - 6; ++x) {
            const QColor c = image.pixelColor(x, y);
            // Lightness is halfway between the strongest and weakest channel: #FF8C00 has 127 and
            // #006400 has 50, so neither counts as black or white.
            black += c.lightness() < 40;
            white += c.lightness() > 215;
        }
    return {black, white};
}

TEST(CategorySquares, LabelColourFollowsTheFill)
{
    EXPECT_EQ(categoryTextColour(QColor("#FF8C00")), QColor(Qt::black));
    EXPECT_EQ(categoryTextColour(QColor("#006400")), QColor(Qt::white));
    CategorySquare orange(3, Store::instance(), nullptr), green(2, Store::instance(), nullptr);
    for (CategorySquare* square : {&orange, &green}) {
        square->label = "Guests";
        // A fixed size gives the label room and leaves both pictures the same area to count.
        square->setFixedSize(80, 18);
    }
    const auto [orangeBlack, orangeWhite] = blackAndWhite(orange);
    EXPECT_GT(orangeBlack, 5);
    EXPECT_EQ(orangeWhite, 0);
    const auto [greenBlack, greenWhite] = blackAndWhite(green);
    EXPECT_GT(greenWhite, 5);
    EXPECT_EQ(greenBlack, 0);
}

class SquareEvents : public ::testing::Test {
protected:
    SquareEvents()
    {
        store.patch([](ProductionState& show) {
            show.inputs.clear();
            InputState input;
            input.key = "k1";
            // Category 4 is neither of the drop targets, 0 and 5, so both a missed and an unwanted
            // assignment can be told from the start value.
            input.category = 4;
            show.inputs.push_back(input);
            show.ui = UiState{};
            show.unsaved = false;
        }, false);
    }
    ~SquareEvents() override
    {
        // The store outlives the test, so an unsaved mark left by a drop would carry over into
        // later tests.
        store.patch([](ProductionState& show) { show.unsaved = false; }, false);
    }
    // Whether the square took the drag, and the drop's outcome.
    bool drop(CategorySquare& square, const QString& format, const QByteArray& payload)
    {
        // Lives on the stack and is only pointed to by both events, so it must outlast them.
        QMimeData data;
        data.setData(format, payload);
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&square, &enter);
        const bool accepted = enter.isAccepted();
        EXPECT_EQ(square.dropHover, accepted);
        // The drop follows only an accepted drag. The result tells of that acceptance alone: an
        // unknown key is accepted here and still assigns nothing.
        if (accepted) {
            QDropEvent event(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&square, &event);
            EXPECT_FALSE(square.dropHover);
        }
        return accepted;
    }
    Store& store = Store::instance();
};

TEST_F(SquareEvents, PressFiltersWithoutMarkingTheShow)
{
    CategorySquare square(3, store, nullptr);
    // Only a press is sent, without a release, so the filter must change on the press itself.
    QTest::mousePress(&square, Qt::RightButton);
    EXPECT_EQ(store.state.ui.categoryFilter, 3);
    EXPECT_FALSE(store.state.unsaved);
}

TEST_F(SquareEvents, DropsAssignKnownInputsOnly)
{
    CategorySquare grey(0, store, nullptr), aqua(5, store, nullptr);
    // The drops that must change nothing come first, while the category is still 4 and the show
    // unmarked. The last one, on square 0, sets the category to 0 and marks the show unsaved.
    EXPECT_FALSE(drop(aqua, "text/uri-list", "file:///tmp/a.png"));
    EXPECT_TRUE(drop(aqua, kInputMime, "no-such-input"));
    EXPECT_TRUE(drop(aqua, kInputMime, ""));
    EXPECT_EQ(store.inputByKey("k1")->category, 4);
    EXPECT_FALSE(store.state.unsaved);
    EXPECT_TRUE(drop(grey, kInputMime, "k1"));
    EXPECT_EQ(store.inputByKey("k1")->category, 0);
    EXPECT_TRUE(store.state.unsaved);
}

}  // namespace
}  // namespace kvn

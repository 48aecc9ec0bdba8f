// The Presenter View input: its params, the layouts' areas at 1080p, the
// notes' fitting, what a picture shows from made-up slides, and the source
// drawing only when what it shows changed.
#include "model/input_state.h"
#include "model/store.h"
#include "sources/frame_feed.h"
#include "sources/presentation/presenter_view_menu.h"
#include "sources/presentation/presenter_view_source.h"
#include "tests/sources/generated/fake_host.h"

#include <QMenu>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

// Feeds made-up stored params and slides to the Presenter View code and checks the values and
// pixels that come back, so no real deck is needed. Stored JSON goes through withParams to the
// param reader, the source and the menu, while deckFrame plays the part of a loaded deck and goes
// straight to the drawing. Slides differ by hue, which lets a single pixel tell which slide landed
// where. The source test changes its store between ticks and its counts build on one another, so
// its steps must stay in order.
InputState withParams(const char* params)
{
    InputState input;
    input.key = "pv";
    input.type = kPresenterViewType;
    if (params)
        input.source.params = JsonValue(Json::parse(params));
    return input;
}

// A deck of `count` slides, each a plain picture of its own colour.
PresenterFrame deckFrame(PresenterLayout layout, int index, int count)
{
    PresenterFrame f;
    f.layout = layout;
    f.deckExists = true;
    f.title = QStringLiteral("Deck");
    f.hasSource = true;
    f.index = index;
    f.count = count;
    // The picture takes the asked width and works out its own 16:9 height, whatever height was
    // asked for: 900 wide gives 506 high. Hues step by 60, so slides 0, 1 and 2 are red, yellow
    // and green. Indexes must stay below 6, because fromHsv takes hues up to 359.
    f.slide = [](int slide, QSize size) {
        QImage picture(size.width(), size.width() * 9 / 16, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(slide * 60, 255, 255));
        return picture;
    };
    // Slide 1 alone has notes. The layout test draws slide 0, so its notes areas hold no text that
    // could disturb a sampled pixel.
    f.notes = [](int slide) { return slide == 1 ? QStringLiteral("Second") : QString(); };
    return f;
}

// Must keep the same formula as the slide lambda in deckFrame, since drawn pixels are compared
// with it exactly.
QColor slideColour(int slide) { return QColor::fromHsv(slide * 60, 255, 255); }

// Missing params, JSON that is not an object and values of the wrong type give the defaults, while
// a number out of range moves to the nearest limit: 10 becomes 16 and 500 becomes 140. The last
// row mixes both: "no" is not a bool and 7 is not a string, yet the notesSize beside them is still
// used.
TEST(PresenterParams, DefaultsAndClampsWhatIsStored)
{
    struct Case {
        const char* params;
        std::string deck, layout;
        int notesSize;
        bool clock;
    };
    const Case cases[] = {
        {nullptr, "", "SlidesNotes", 44, true},
        {"[1]", "", "SlidesNotes", 44, true},
        {R"({"deck":"d1","layout":"Notes","notesSize":60,"clock":false})", "d1", "Notes", 60, false},
        {R"({"notesSize":10})", "", "SlidesNotes", 16, true},
        {R"({"notesSize":500,"clock":"no","deck":7})", "", "SlidesNotes", 140, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params ? c.params : "none");
        const PresenterParams p = presenterParams(withParams(c.params));
        EXPECT_EQ(p.deck, c.deck);
        EXPECT_EQ(p.layout, c.layout);
        EXPECT_EQ(p.notesSize, c.notesSize);
        EXPECT_EQ(p.clock, c.clock);
    }
    EXPECT_EQ(presenterLayout("Sideways"), PresenterLayout::SlidesNotes);
    EXPECT_EQ(presenterLayout("CurrentNext"), PresenterLayout::CurrentNext);
}

// Each row is checked twice, first as plain rectangles and then in a drawn picture, where the
// middle of a slide area must have that slide's colour. An empty rectangle means that the layout
// has no such area.
TEST(PresenterLayouts, AreasAt1080p)
{
    struct Case {
        PresenterLayout layout;
        QRect now, next, notes;
    };
    const Case cases[] = {
        {PresenterLayout::SlidesNotes, {30, 150, 900, 506}, {30, 720, 600, 338}, {970, 110, 920, 940}},
        {PresenterLayout::CurrentNotes, {30, 150, 900, 506}, {}, {970, 110, 920, 940}},
        {PresenterLayout::CurrentNext, {30, 150, 1140, 641}, {1200, 150, 690, 388}, {}},
        {PresenterLayout::Notes, {}, {}, {60, 110, 1800, 930}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.layout));
        const PresenterBoxes boxes = presenterBoxes(c.layout);
        EXPECT_EQ(boxes.now, c.now);
        EXPECT_EQ(boxes.next, c.next);
        EXPECT_EQ(boxes.notes, c.notes);
        const QImage picture = drawPresenterView(deckFrame(c.layout, 0, 3));
        if (!c.now.isEmpty())
            EXPECT_EQ(picture.pixel(c.now.center()), slideColour(0).rgb());
        if (!c.next.isEmpty())
            EXPECT_EQ(picture.pixel(c.next.center()), slideColour(1).rgb());
        // The point (480, 403) is near the middle of the 900 by 506 box at (30, 150). In the Notes
        // layout it falls inside the notes area, which is blank for slide 0.
        if (c.now.isEmpty())
            EXPECT_EQ(picture.pixelColor(480, 403), QColor(Qt::black)) << "no slide where SlidesNotes has one";
    }
}

// The size drops by two while the text does not fit and the size is still 19 or more, so an odd or
// even start decides where it ends: 44 can reach 18, while 45 passes 19 and ends at 17.
TEST(PresenterNotes, ShrinkInStepsOfTwoDownToTheFirstSizeBelow19)
{
    const QSize box(920, 940);
    const QString shortText = QStringLiteral("Welcome");
    const QString longText = QString(QStringLiteral("A long line of speaker notes that wraps. ")).repeated(400);
    for (const PresenterNotesSize& size : presenterNotesSizes()) {
        SCOPED_TRACE(size.name);
        EXPECT_EQ(fitNotesSize(shortText, box, size.pixels), size.pixels) << "short notes keep the size";
        EXPECT_EQ(fitNotesSize(longText, box, size.pixels), 18) << "even sizes end at 18";
    }
    EXPECT_EQ(fitNotesSize(longText, box, 45), 17);
    EXPECT_EQ(fitNotesSize(longText, box, 16), 16) << "a start below 19 is used as it is";
    // Here the search ends because the text fits. The exact size depends on the machine's font, so
    // the test checks just the range and that the distance from 84 is a whole number of steps.
    const int medium = fitNotesSize(QString(QStringLiteral("Notes that need a smaller size. ")).repeated(60), box, 84);
    EXPECT_LT(medium, 84);
    EXPECT_GE(medium, 19);
    EXPECT_EQ((84 - medium) % 2, 0);
}

TEST(PresenterPicture, FullPictureLayoutsMessagesAndTheEnd)
{
    PresenterFrame next = deckFrame(PresenterLayout::Next, 1, 3);
    EXPECT_EQ(drawPresenterView(next).pixel(960, 540), slideColour(2).rgb()) << "the next slide, full frame";
    next.index = 2;
    QImage end = drawPresenterView(next);
    EXPECT_EQ(end.pixelColor(960, 300), QColor(Qt::black)) << "End of the presentation on black";
    EXPECT_EQ(drawPresenterView(deckFrame(PresenterLayout::Current, 2, 3)).pixel(960, 540), slideColour(2).rgb());

    // Index 2 of 3 is the last slide, so the Next box has no picture. The point (35, 725) is 5
    // pixels inside that box's corner at (30, 720) and shows its own fill. Column 1919 is the last
    // one, so the bar must span the whole width.
    const QImage last = drawPresenterView(deckFrame(PresenterLayout::SlidesNotes, 2, 3));
    EXPECT_EQ(last.pixelColor(35, 725), QColor(QStringLiteral("#15191E"))) << "the Next box on the last slide";
    EXPECT_EQ(last.pixelColor(1919, 78), QColor(QStringLiteral("#FFD54A"))) << "the progress bar full width";

    PresenterFrame loading = deckFrame(PresenterLayout::Next, -1, 0);
    loading.hasSource = false;
    const QImage waiting = drawPresenterView(loading);
    EXPECT_EQ(waiting.pixelColor(480, 403), QColor(Qt::black)) << "no boxes while loading";
    EXPECT_EQ(waiting.pixelColor(5, 78), QColor(Qt::black)) << "no progress bar";
}

TEST(PresenterViewSource, DrawsOnlyWhenWhatItShowsChanged)
{
    test::FakeHost host;
    host.store().state.inputs.clear();
    // The deck key matches no input at first, and the clock is off so that passing time gives no
    // reason to draw.
    InputState input = withParams(R"({"deck":"gone","clock":false})");
    PresenterViewSource source(input, host);
    // The feed's serial goes up with each delivered picture, so it serves as the count of draws.
    const auto pictures = [&] { return source.feed->serial.load(); };
    source.tick(0, input);
    source.tick(20, input);
    EXPECT_EQ(pictures(), 1) << "a still view draws once";
    source.apply(input);
    source.tick(40, input);
    EXPECT_EQ(pictures(), 1) << "an apply without a change draws nothing";
    input = withParams(R"({"deck":"gone","clock":false,"layout":"Notes"})");
    source.apply(input);
    source.tick(60, input);
    EXPECT_EQ(pictures(), 2) << "a new param draws again";

    InputState deck;
    deck.key = "gone";
    deck.title = "Old";
    host.store().state.inputs.push_back(deck);
    // No apply comes before this tick, so the source has to notice the new input in the store by
    // itself. The same holds for the new title below.
    source.tick(80, input);
    EXPECT_EQ(pictures(), 3) << "the followed input appeared";
    host.store().state.inputs.back().title = "New";
    source.tick(100, input);
    EXPECT_EQ(pictures(), 4) << "renaming it redraws the title";
}

TEST(PresenterViewMenu, WritesEachParamWithItsType)
{
    Store store;
    store.state.inputs.clear();
    InputState deck;
    deck.key = "d1";
    deck.number = 1;
    deck.title = "Talk";
    deck.type = "PDF";
    store.state.inputs.push_back(deck);
    InputState view = withParams(R"({"deck":"d1","notesSize":44})");
    view.number = 2;
    store.state.inputs.push_back(view);
    QMenu menu;
    fillPresenterViewMenu(&menu, store, "pv");
    QStringList texts;
    // The star marks a checked entry. The view stores neither layout nor clock, so those two stars
    // come from the defaults, while Medium is checked for the stored 44.
    for (QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text() + (action->isChecked() ? QStringLiteral(" *") : QString());
    EXPECT_EQ(texts, QStringList({"Presentation", "Slide, next slide and notes *", "Slide and notes",
                                  "Slide and next slide", "Notes only", "Next slide only (full picture)",
                                  "Slide only (full picture)", "Small", "Medium *", "Large", "Huge",
                                  "Show the clock *"}));
    EXPECT_EQ(menu.actions()[0]->menu()->actions()[0]->text(), QStringLiteral("1 Talk"));
    EXPECT_TRUE(menu.actions()[0]->menu()->actions()[0]->isChecked());
    for (QAction* action : menu.actions()) {
        if (action->text() == QStringLiteral("Huge") || action->text() == QStringLiteral("Notes only")
            || action->text() == QStringLiteral("Show the clock"))
            action->trigger();
    }
    // Read back through the store, because push_back copied the view and the local one stays as it
    // was. The comparisons depend on the JSON type: a stored "84" would not equal 84. The
    // unchanged deck shows that writing one param keeps the others.
    const Json& params = store.inputByKey("pv")->source.params->get();
    EXPECT_EQ(params["notesSize"], 84);
    EXPECT_EQ(params["layout"], "Notes");
    EXPECT_EQ(params["clock"], false);
    EXPECT_EQ(params["deck"], "d1");
}

}  // namespace

}  // namespace kvn

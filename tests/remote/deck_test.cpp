// The Button Deck over a store and a program double: storage, evaluation,
// presses with their waits, the two functions and the web route.
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "remote/deck/deck.h"
#include "remote/deck/deck_route.h"
#include "support/camera_inputs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <set>

namespace kvn {
namespace {

class DeckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With a minute's delay the settings are not due for saving while a test runs.
        store.setSettingsSaveDelay(60000);
        // Gives the inputs with keys key1 to key3 and titles "Camera 1" to "Camera 3" that the
        // tests refer to.
        test::setCameraInputs(store, 3);
    }

    DeckHost host()
    {
        return {.store = &store,
                .resolveInput = [this](const std::string& reference) -> const InputState* {
                    return store.findInput(reference);
                },
                .onProgram = [this](const std::string& key) { return program.contains(key); },
                .onPreview = [this](const std::string& key) { return preview.contains(key); },
                .execute =
                    [this](const FunctionCall& call, std::string* error) {
                        // Logged before the outcome is known, so failing calls are in the list as
                        // well. The form is function(input,value), so a bare Cut reads "Cut(,)".
                        calls.push_back(call.function() + "(" + call.input() + "," + call.value() + ")");
                        // The deck's own functions go back into the deck, so a button can press
                        // another one or itself. Its exceptions become the false plus error text
                        // that execute has to return.
                        if (call.function() == "DeckPress" || call.function() == "DeckPage") {
                            try {
                                deck.handleFunction(call.function(), call);
                            } catch (const ApiError& failure) {
                                *error = failure.what();
                                return false;
                            }
                            return true;
                        }
                        if (call.function() == "Fail") {
                            *error = "broken";
                            return false;
                        }
                        return true;
                    },
                .toast = [this](const QString& text, int) { toasts.push_back(text.toStdString()); }};
    }

    void start(const Json& stored)
    {
        // Null leaves the settings without a deck. Anything else must be stored before init(),
        // which reads it.
        if (!stored.is_null())
            setSettingsExt(store, "deck", stored);
        deck.init(host());
    }

    HttpReply route(const std::string& method, const std::string& path, std::map<std::string, std::string> query = {})
    {
        return deckRoute(deck, "<html>page</html>", {.method = method, .path = path, .query = std::move(query)});
    }

    // Runs the event loop so that timers can fire. Running out of time is not reported here; the
    // check after the call has to notice it.
    static void spinUntil(const std::function<bool()>& done, int ms = 2000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Declared before the deck, so it is destroyed after it; the deck holds a pointer to it.
    Store store;
    Deck deck;
    std::set<std::string> program;
    std::set<std::string> preview;
    std::vector<std::string> calls;
    std::vector<std::string> toasts;
};

TEST_F(DeckTest, EmptySettingsGetTheMainPageStored)
{
    start(nullptr);
    ASSERT_EQ(deck.config.pages.size(), 1u);
    const DeckPage& main = deck.config.pages[0];
    EXPECT_EQ(main.name, "Main");
    // Three rows of six.
    EXPECT_EQ(main.rows * main.cols, 18);
    EXPECT_EQ(main.buttons[6].label, "CUT");
    EXPECT_TRUE(main.buttons[17].empty());
    // Storing the first page has already counted as a change, so the next commit makes it 3.
    EXPECT_EQ(deck.rev, 2);
    const Json stored = settingsExt(store, "deck");
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored["pages"][0]["buttons"].size(), 18u);
    EXPECT_EQ(stored["pages"][0]["buttons"][0]["actions"][0]["function"].get<std::string>(), "PreviewInput");
    // savedJson is the text of exactly what the store now holds.
    EXPECT_EQ(dumpJson(stored), deck.savedJson);
}

// Without a usable list of pages the whole default deck is taken. With one, the page is kept and
// its fields are repaired singly: numbers out of range are clamped, 0 rows to 1 and 40 columns to
// 16, while a text or a fraction gives the default.
TEST_F(DeckTest, BadStoredValuesReadAsDefaults)
{
    const struct {
        Json stored;
        int rows, cols;
        bool defaultDeck;
    } cases[] = {
        {"x", 3, 6, true},
        {Json::array(), 3, 6, true},
        {Json{{"pages", "x"}}, 3, 6, true},
        {Json{{"pages", Json::array({Json{{"rows", 0}, {"cols", 40}}})}}, 1, 16, false},
        {Json{{"pages", Json::array({Json{{"rows", "4"}, {"cols", 2.5}, {"name", ""}}})}}, 3, 6, false},
        {Json{{"pages", Json::array({7})}, {"page", 9}}, 3, 6, false},
    };
    for (const auto& each : cases) {
        // A fresh store for each case, so that the deck stored back by the one before cannot leak
        // in.
        Store fresh;
        fresh.setSettingsSaveDelay(60000);
        setSettingsExt(fresh, "deck", each.stored);
        Deck own;
        DeckHost h = host();
        h.store = &fresh;
        own.init(h);
        SCOPED_TRACE(dumpJson(each.stored));
        ASSERT_EQ(own.config.pages.size(), 1u);
        const DeckPage& page = own.config.pages[0];
        EXPECT_EQ(page.rows, each.rows);
        EXPECT_EQ(page.cols, each.cols);
        // The buttons always fill the grid, whatever was stored.
        EXPECT_EQ(page.buttons.size(), std::size_t(each.rows * each.cols));
        EXPECT_EQ(page.name == "Main", each.defaultDeck);
        EXPECT_FALSE(page.name.empty());
        // A stored current page of 9 with one page falls back to the first.
        EXPECT_EQ(own.config.page, 0);
    }
}

TEST_F(DeckTest, ReloadFollowsOtherWritersAndIgnoresItsOwn)
{
    start(nullptr);
    int changes = 0;
    QObject::connect(&deck, &Deck::changed, [&changes] { ++changes; });
    deck.config.pages[0].name = "Own";
    deck.commit();
    EXPECT_EQ(changes, 1);  // its own write came back as a no-op
    EXPECT_EQ(deck.rev, 3);
    Json other = settingsExt(store, "deck");
    other["pages"][0]["rows"] = 1;  // needs cutting: stored back normalised
    setSettingsExt(store, "deck", other);
    // One change for the other writer's deck: storing the normalised form back does not count as a
    // second.
    EXPECT_EQ(changes, 2);
    // One row of six columns is left, so 18 buttons are cut to 6.
    EXPECT_EQ(deck.config.pages[0].buttons.size(), 6u);
    EXPECT_EQ(settingsExt(store, "deck")["pages"][0]["buttons"].size(), 6u);
    // Once the deck is running, an unusable value is ignored and the last good deck stays. At
    // init() the same kind of value would give the default deck.
    setSettingsExt(store, "deck", "not an object");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(deck.config.pages[0].rows, 1);
}

// settings.json keeps the deck: a change past its 100 pages or 2 MB is
// undone with the reason in a toast, a stored deck past them is not taken.
TEST_F(DeckTest, TheDeckStaysWithinItsShareOfTheSettingsFile)
{
    start(nullptr);
    // Exactly at the cap is still accepted.
    deck.config.pages.resize(kDeckMostPages);
    deck.commit();
    ASSERT_EQ(deck.config.pages.size(), kDeckMostPages);
    deck.config.pages.emplace_back();
    deck.commit();
    EXPECT_EQ(deck.config.pages.size(), kDeckMostPages) << "the page past the cap is undone";
    EXPECT_EQ(settingsExt(store, "deck")["pages"].size(), kDeckMostPages);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], "The Button Deck would have 101 pages: settings.json keeps at most 100");

    // 3 << 20 is 3 MB of text. Together with the rest of the deck it passes 3 MB, and the message
    // rounds up to 4.
    deck.config.pages[0].buttons[0].label = std::string(3 << 20, 'x');
    deck.commit();
    EXPECT_LT(deck.config.pages[0].buttons[0].label.size(), 100u) << "the long label is undone";
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[1], "The Button Deck would take 4 MB of settings.json: it may take at most 2 MB");

    // The way in for another writer: the deck goes past the cap in the store and not through
    // commit(), so it has to be refused on reload.
    Json stored = settingsExt(store, "deck");
    stored["pages"][1]["name"] = std::string(3 << 20, 'y');
    setSettingsExt(store, "deck", stored);
    EXPECT_EQ(deck.config.pages[1].name, "Page 1") << "the stored deck past the cap is not taken";
    EXPECT_EQ(settingsExt(store, "deck")["pages"][1]["name"], "Page 1") << "and the kept one stored back";
}

// The configuration's text is kept between requests, but never outlives a
// deck change or, while a label shows an input's title, a show change.
TEST_F(DeckTest, ConfigTextFollowsTheDeckAndLiveLabels)
{
    start(nullptr);
    // Asks for the text anew on each call, so an outdated copy would show up as an old label.
    const auto labelOf = [&](int i) {
        return parseJson(deck.configText())["pages"][0]["buttons"][i]["label"].get<std::string>();
    };
    EXPECT_EQ(labelOf(0), "1\nCamera 1");
    EXPECT_EQ(deck.configText(), route("GET", "/deck/config").body);
    // No deck change here: the title of input 1 alone must renew the text.
    store.patch([](ProductionState& show) { show.inputs[0].title = "Wide"; }, true);
    EXPECT_EQ(labelOf(0), "1\nWide");
    deck.config.pages[0].buttons[6].label = "TAKE";
    deck.commit();
    EXPECT_EQ(labelOf(6), "TAKE");
}

TEST_F(DeckTest, LabelsLitColoursAndTally)
{
    start(nullptr);
    program = {"key1"};
    preview = {"key2"};
    // A copy, so it keeps its values whatever happens to the deck.
    const DeckButton first = deck.config.pages[0].buttons[0];
    EXPECT_EQ(deck.labelText(first).toStdString(), "1\nCamera 1");
    // 1 stands for on program, 2 for on preview and 0 for neither.
    EXPECT_EQ(deck.tallyOf(first), 1);
    EXPECT_EQ(deck.tallyOf(deck.config.pages[0].buttons[1]), 2);
    EXPECT_EQ(deck.tallyOf(deck.config.pages[0].buttons[3]), 0);  // no input 4
    // Without an input the title is empty, and the line break before it goes too.
    EXPECT_EQ(deck.labelText(deck.config.pages[0].buttons[3]).toStdString(), "4");

    // The tally input supplies {title}, and markup in the label stays plain text.
    DeckButton markup = makeDeckButton("<b>x</b> {title}", "Cut", "", "#000000", "");
    markup.tally = "3";
    EXPECT_EQ(deck.labelText(markup).toStdString(), "<b>x</b> Camera 3");

    EXPECT_EQ(deck.litColour(makeDeckButton("", "", "", "#404B56", "")).name().toStdString(),
              QColor("#404B56").lighter(150).name().toStdString());
    // lighter() multiplies the brightness, so black would stay black and a lit button would look
    // unlit; a fixed colour is used in its place.
    EXPECT_EQ(deck.litColour(makeDeckButton("", "", "", "#000000", "")).name().toStdString(), "#b8860b");
    // An unreadable bg is the default face, too dark to lighten.
    EXPECT_EQ(deck.litColour(makeDeckButton("", "", "", "nonsense", "")).name().toStdString(), "#b8860b");
    // A lit colour set on the button itself comes before the one derived from its face.
    DeckButton named;
    named.lit = "red";
    EXPECT_EQ(deck.litColour(named).name().toStdString(), "#ff0000");

    DeckButton ftb = deck.config.pages[0].buttons[8];
    EXPECT_FALSE(deck.isLit(ftb));
    // Set directly in the state without a patch: isLit() works from the current values at each
    // call.
    store.state.fadeToBlack = true;
    EXPECT_TRUE(deck.isLit(ftb));

    // Overlays are numbered from 1 in the state name, so "Overlay2" is overlays[1].
    DeckButton overlay = makeDeckButton("O", "", "", "#000000", "Overlay2");
    EXPECT_FALSE(deck.isLit(overlay));
    store.state.overlays[1].input = "key3";
    store.state.overlays[1].phase = "on";
    EXPECT_TRUE(deck.isLit(overlay));
    // A state input narrows the test to that input. "1" is key1, which is not in the overlay;
    // "Camera 3" resolves by title to key3, which is.
    overlay.stateInput = "1";
    EXPECT_FALSE(deck.isLit(overlay));
    overlay.stateInput = "Camera 3";
    EXPECT_TRUE(deck.isLit(overlay));
    // A missing or too high number is simply not lit and raises no error.
    EXPECT_FALSE(deck.isLit(makeDeckButton("O", "", "", "#000000", "Overlay")));
    EXPECT_FALSE(deck.isLit(makeDeckButton("O", "", "", "#000000", "Overlay99")));

    DeckButton onProgram = makeDeckButton("P", "", "", "#000000", "InputProgram");
    onProgram.tally = "1";
    EXPECT_TRUE(deck.isLit(onProgram));
    // Without a state input the tally input is tested; once set, the state input wins. Input 2 is
    // on preview only, so the light goes out.
    onProgram.stateInput = "2";
    EXPECT_FALSE(deck.isLit(onProgram));
}

TEST_F(DeckTest, PressRunsStepsUntilTheFirstWaitThenByTimer)
{
    start(nullptr);
    DeckButton& button = deck.config.pages[0].buttons[17];
    button.label = "Seq";
    // The first two steps run inside press(). The third waits 30 ms, and from there on a timer
    // runs the rest. A failing step does not stop those after it.
    button.actions = {{.function = "Fail"}, {.function = "Cut"}, {.function = "Fail", .delay = 30}, {.function = "Fade"}};
    std::vector<std::pair<int, int>> presses;
    QObject::connect(&deck, &Deck::pressed, [&presses](int p, int b) { presses.emplace_back(p, b); });
    const std::vector<std::string> errors = deck.press(0, 17);
    // Only what failed before the wait can be returned to the caller. The later failure shows up
    // as a toast, so there is one of each and none is reported twice.
    EXPECT_EQ(errors, std::vector<std::string>{"Fail: broken"});
    EXPECT_EQ(calls, (std::vector<std::string>{"Fail(,)", "Cut(,)"}));
    EXPECT_EQ(presses, (std::vector<std::pair<int, int>>{{0, 17}}));
    button.actions.clear();  // the waiting run keeps its own copy
    spinUntil([this] { return calls.size() == 4; });
    EXPECT_EQ(calls, (std::vector<std::string>{"Fail(,)", "Cut(,)", "Fail(,)", "Fade(,)"}));
    EXPECT_EQ(toasts, std::vector<std::string>{"Button Deck · Seq · Fail: broken"});
    // One past the last button, and below it a page that does not exist: both are answered with an
    // error text, not an exception.
    EXPECT_EQ(deck.press(0, 18), std::vector<std::string>{"No such button"});
    EXPECT_EQ(deck.press(1, 0), std::vector<std::string>{"No such button"});
}

TEST_F(DeckTest, DeckPressAndDeckPageValues)
{
    start(nullptr);
    DeckPage second;
    second.name = "Second";
    second.rows = 1;
    second.cols = 2;
    second.buttons = {makeDeckButton("Intro\nRoll", "Play", "2", "#000000", "")};
    deck.config.pages.push_back(second);
    deck.commit();
    // The log is emptied first, so the result holds the calls of this press alone.
    const auto press = [this](const std::string& value) {
        calls.clear();
        deck.handleFunction("DeckPress", makeFunctionCall("DeckPress", "", value));
        return calls;
    };
    // Page 1, button 7 is buttons[6], the CUT button.
    EXPECT_EQ(press("1,7"), std::vector<std::string>{"Cut(,)"});
    // Spaces around the numbers and letters after them are tolerated.
    EXPECT_EQ(press(" 2 , 1x"), std::vector<std::string>{"Play(2,)"});
    // A label matches without regard to case, and its line break counts as a space.
    EXPECT_EQ(press("INTRO roll"), std::vector<std::string>{"Play(2,)"});
    EXPECT_EQ(press("2\nCamera 2"), std::vector<std::string>{"PreviewInput(2,)"});  // the shown label
    // Numbers count from 1, so "0,3" is no position and is looked up as a label, while "3,1" is a
    // position whose page is missing. A value of line breaks alone is not treated as empty either.
    const struct {
        const char* value;
        const char* error;
    } failures[] = {
        {"", "DeckPress: Value = page,button or a button label"},
        {"\r\n", "DeckPress: no button labelled \"\r\n\""},
        {"Nothing", "DeckPress: no button labelled \"Nothing\""},
        {"0,3", "DeckPress: no button labelled \"0,3\""},
        {"3,1", "DeckPress: no button 1 on page 3"},
        {"1,99", "DeckPress: no button 99 on page 1"},
    };
    for (const auto& each : failures) {
        try {
            press(each.value);
            // Reached when nothing was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << each.value;
        } catch (const ApiError& failure) {
            EXPECT_STREQ(failure.what(), each.error);
        }
    }
    const auto page = [this](const std::string& value) {
        deck.handleFunction("DeckPage", makeFunctionCall("DeckPage", "", value));
        return deck.config.page;
    };
    EXPECT_EQ(page("previous"), 1);  // wraps from page 1
    // "next" on the last page wraps to the first, and names are compared without case.
    EXPECT_EQ(page("NEXT"), 0);
    EXPECT_EQ(page("2"), 1);
    EXPECT_EQ(page("main"), 0);
    const std::int64_t rev = deck.rev;
    EXPECT_EQ(page("1"), 0);
    EXPECT_EQ(deck.rev, rev);  // already there: no commit
    // Stricter than DeckPress: "2x" is not read as 2 here, and as a page name it does not exist.
    for (const char* bad : {"3", "0", "2x", "Nope"})
        EXPECT_THROW(page(bad), ApiError) << bad;
    // False tells the caller that the function is not one of the deck's.
    EXPECT_FALSE(deck.handleFunction("Cut", makeFunctionCall("Cut")));
}

TEST_F(DeckTest, SelfPressingButtonStopsAtTheDepthCap)
{
    start(nullptr);
    DeckButton& button = deck.config.pages[0].buttons[17];
    button.label = "Loop";
    // "1,18" is this very button, so every run of the step presses it again through execute.
    button.actions = {{.function = "DeckPress", .value = "1,18"}};
    const std::vector<std::string> errors = deck.press(0, 17);
    // The refusal at the innermost level comes out of the outermost press as a single entry.
    EXPECT_EQ(errors, std::vector<std::string>{"Deck: buttons press each other too deeply"});
    // One logged call per level, so the number of calls is the cap itself.
    EXPECT_EQ(calls.size(), std::size_t(kDeckMaxPressDepth));
    // The cap is for nesting only: the next press runs again.
    calls.clear();
    deck.press(0, 6);
    EXPECT_EQ(calls, std::vector<std::string>{"Cut(,)"});
}

TEST_F(DeckTest, RouteRepliesAndQueryNumbers)
{
    start(nullptr);
    // An action alone makes a button pressable. The next one, button 18, stays empty for the 400
    // case.
    deck.config.pages[0].buttons[16].actions = {{.function = "Cut"}};  // actions, no label
    // A number with letters behind it is read up to them, so "7abc" is 7. A page that is left out
    // or does not fit an int means the current page, while a readable page that does not exist
    // gives 404. Pressing and changing the page need POST.
    const struct {
        const char* method;
        const char* path;
        std::map<std::string, std::string> query;
        int status;
        const char* body;
    } cases[] = {
        {"GET", "/deck", {}, 200, "<html>page</html>"},
        {"HEAD", "/DECK/index.html", {}, 200, "<html>page</html>"},
        {"PUT", "/deck", {}, 405, "Method Not Allowed"},
        {"GET", "/deck/press", {}, 405, R"({"errors":["Use POST"],"ok":false})"},
        {"GET", "/deck/page", {{"page", "1"}}, 405, R"({"errors":["Use POST"],"ok":false})"},
        {"POST", "/deck/press", {{"page", "1"}}, 404, R"({"errors":["No such button"],"ok":false})"},
        {"POST", "/deck/press", {{"page", "1"}, {"index", "18"}}, 400, R"({"errors":["This button is empty"],"ok":false})"},
        {"POST", "/deck/press", {{"page", "1"}, {"index", "17"}}, 200, R"({"errors":[],"ok":true})"},
        {"POST", "/deck/press", {{"index", "7abc"}}, 200, R"({"errors":[],"ok":true})"},
        {"POST", "/deck/press", {{"page", "99999999999"}, {"index", "7"}}, 200, R"({"errors":[],"ok":true})"},
        {"POST", "/deck/press", {{"page", "2"}, {"index", "1"}}, 404, R"({"errors":["No such button"],"ok":false})"},
        {"GET", "/deck/state", {{"page", "0"}}, 404, R"({"error":"No such page"})"},
        {"POST", "/deck/page", {{"page", "2"}}, 404, R"({"errors":["No such page"],"ok":false})"},
        {"POST", "/deck/page", {{"page", "1"}}, 200, R"({"ok":true})"},
        {"GET", "/deck/nothing", {}, 404, "Not found"},
    };
    for (const auto& each : cases) {
        const HttpReply reply = route(each.method, each.path, each.query);
        SCOPED_TRACE(std::string(each.method) + " " + each.path);
        EXPECT_EQ(reply.status, each.status);
        EXPECT_EQ(reply.body, each.body);
    }
    EXPECT_EQ(route("GET", "/deck").contentType, "text/html; charset=utf-8");
    EXPECT_EQ(route("PUT", "/deck").contentType, "text/plain");
    // Three of the requests pressed a button with Cut: index 17, "7abc", and 7 with the oversized
    // page. The refused ones ran nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"Cut(,)", "Cut(,)", "Cut(,)"}));

    program = {"key1"};
    // An unreadable page falls back to the current one, which the reply numbers from 1.
    const Json state = parseJson(route("GET", "/deck/state", {{"page", "x"}}).body);
    EXPECT_EQ(state["page"], 1);
    EXPECT_EQ(state["rev"], deck.rev);
    EXPECT_EQ(state["tally"][0], 1);
    EXPECT_EQ(state["labels"][0].get<std::string>(), "1\nCamera 1");
    EXPECT_EQ(state["lit"].size(), 18u);
    const Json config = parseJson(route("GET", "/deck/config").body);
    EXPECT_EQ(config["page"], 1);
    // An empty button is sent as this marker alone, without its other fields.
    EXPECT_EQ(config["pages"][0]["buttons"][17], Json({{"empty", true}}));
    EXPECT_EQ(config["pages"][0]["buttons"][16]["label"].get<std::string>(), "");
    // The page receives the finished lit colour and does not have to derive it from the face.
    EXPECT_EQ(config["pages"][0]["buttons"][8]["lit"].get<std::string>(), QColor("#404B56").lighter(150).name().toStdString());
}

TEST(DeckQueryInt, LeadingNumbers)
{
    // 7 is the fallback passed in, so it marks the texts that were not read. 2147483648 is one
    // more than a 32-bit int holds, and two signs in a row are no number.
    const struct {
        const char* text;
        int read;
    } cases[] = {{"3abc", 3}, {" -2", -2}, {"+5", 5}, {"x3", 7}, {"", 7}, {"2147483648", 7}, {"-", 7}, {"+-1", 7}};
    for (const auto& each : cases) {
        HttpRequest request{.method = "GET", .path = "/deck/state", .query = {{"page", each.text}}};
        EXPECT_EQ(queryInt(request, "page", 7), each.read) << each.text;
    }
    // A request without the parameter gives the fallback too.
    EXPECT_EQ(queryInt(HttpRequest{}, "page", 4), 4);
}

}  // namespace
}  // namespace kvn

/*
 * Builds the catalogue of built-in title templates from small constant tables and keeps the
 * process-wide list they live in. The tables give names, ids and colours; builtins() joins them
 * with default fields and a draw function, using makeField, slug and palette on the way.
 * allTemplates() runs builtins() once, on its first call, and addCustom() then replaces or appends
 * entries under templateLock(), which guards the preview cache as well. Field texts are looked up
 * by name while drawing, so the names handed to a drawer and those in the field list have to
 * match.
 */
#include "titles/templates.h"

#include "model/text.h"

#include <nlohmann/json.hpp>

namespace kvn::titles {
namespace {

const std::string kBulletTicker = "Breaking news ticker text scrolls here \u2022 Kavren live production \u2022";
const std::string kScrollinTicker = "Scrolling text ticker \u2022 add your text here \u2022";

struct PaletteRow {
    const char* name;
    const char* primary;
    const char* secondary;
};
constexpr PaletteRow kPalette[] = {
    {"Blue", "#1F4FA8", "#0B2C6B"},   {"Green", "#2E8B2E", "#145214"},  {"Red", "#C62828", "#7A1010"},
    {"Grey", "#5A5F66", "#2E3237"},   {"Orange", "#E8711A", "#9A440A"}, {"Purple", "#6A2C9C", "#3D1460"},
    {"Yellow", "#E5C11A", "#8E7608"}, {"Black", "#202020", "#000000"},  {"WM", "#E8E8E8", "#A0A0A0"},
    {"Peach", "#F0937A", "#B05A44"},  {"Sunset", "#E8604A", "#5B2B8C"},
};

// A row gives one template for each variant. The variant is appended to both prefixes as it stands
// and is also the palette key, so "classic-" with "Blue" gives the id "classic-Blue" in blue. A
// variant without a palette row would still draw, in the colours of "Blue".
struct LowerThirdRow {
    int style;
    const char* namePrefix;
    const char* idPrefix;
    std::vector<const char*> variants;
};

const std::vector<LowerThirdRow>& lowerThirdRows()
{
    // The rows hold vectors, which cannot be constexpr as the other tables are, so they are built
    // on the first call.
    static const std::vector<LowerThirdRow> rows{
        {0, "Title 0- The Classic ", "classic-", {"Blue", "Green"}},
        {1, "Title 1- Element ", "element-", {"Blue", "Green", "Red"}},
        {2, "Title 2- Action ", "action-", {"Blue", "Green", "Red"}},
        {3, "Title 3- Feelin Groovy ", "groovy-", {"Blue", "Green", "Red"}},
        {4, "Title 7- Horizontal ", "horizontal-", {"Blue", "Green", "Red"}},
        {5, "Title 13- Wipe Out ", "wipeout-", {"Blue", "Green", "Red"}},
        {6, "Title 51- Sliders ", "sliders-", {"Blue", "Green", "Grey", "Orange"}},
        {7, "Title 52- Quack ", "quack-", {"Green", "Orange", "WM"}},
        {8, "Title 53- OMB ", "omb-", {"Blue", "Green", "Purple", "Yellow"}},
    };
    return rows;
}

// The ids are written out, unlike those of the text and timer rows, so a ticker can be renamed and
// keep its id.
struct TickerRow {
    const char* id;
    const char* name;
    const char* variant;
};
constexpr TickerRow kTickers[] = {
    {"ticker-0", "Ticker 1- Basic Blue", "Blue"}, {"ticker-1", "Ticker 1- Basic Red", "Red"},
    {"ticker-2", "Ticker 4- Pizazz Blue", "Blue"}, {"ticker-3", "Ticker 4- Pizazz Red", "Red"},
    {"ticker-4", "Ticker 5- Wafer Grey", "Grey"},
};

// The id is "text-" plus the slug of the name: "Text Top Left Glow" becomes
// "text-text-top-left-glow". Renaming a row therefore changes its id; the timer rows work the same
// way.
struct TextRow {
    const char* name;
    bool centred;
    const char* effect;
};
constexpr TextRow kTexts[] = {
    {"Text Middle Centre", true, "none"},
    {"Text Middle Centre Outline", true, "outline"},
    {"Text Middle Centre Shadow", true, "shadow"},
    {"Text Top Left Glow", false, "glow"},
    {"Text Top Left Left Shadow", false, "shadow"},
};

struct TimerRow {
    const char* name;
    const char* position;
    const char* colour;
};
constexpr TimerRow kTimers[] = {
    {"Timer Centre", "centre", "#E53935"},         {"Timer Right Red", "right", "#C62828"},
    {"Timer Skewed Blue", "right", "#1F4FA8"},     {"Timer The Middle", "middle", "#4FC3F7"},
    {"Timer The Middle-B", "middle", "#111111"},   {"Timer The Middle-R", "middle", "#E53935"},
};

// The first two arguments are field names, which the caller passes to lowerThird() again:
// "Headline.Text" for the lower thirds, plain "Headline" for the legacy title. The last two are
// the default texts.
std::vector<TitleField> headlineFields(const char* headline, const char* description, const char* hText = "HEADLINE",
                                       const char* dText = "DESCRIPTION")
{
    return {makeField(headline, hText), makeField(description, dText)};
}

}  // namespace

Pair palette(const std::string& variant)
{
    // Filled once, on the first call; later calls only read it, so callers need no lock.
    static const std::map<std::string, Pair> table = [] {
        std::map<std::string, Pair> m;
        for (const PaletteRow& row : kPalette)
            m.emplace(row.name, Pair{QColor(row.primary), QColor(row.secondary)});
        return m;
    }();
    const auto it = table.find(variant);
    // at() throws on a missing key, so the "Blue" row has to stay in kPalette. The lookup minds
    // case: "red" is an unknown name and gets blue.
    return it != table.end() ? it->second : table.at("Blue");
}

TitleField makeField(const std::string& name, const std::string& value)
{
    TitleField f;
    f.name = name;
    // The type decides how the text is treated while drawing: the first "Text" field shows the
    // countdown, and date placeholders are expanded only in fields of this type.
    f.type = "Text";
    f.value = value;
    f.visible = true;
    return f;
}

std::string slug(const std::string& text)
{
    std::string out;
    bool lastSeparator = false;
    // unsigned char keeps bytes above 0x7F from reaching isalnum() as negative values, which is
    // undefined. The test against 0x80 makes each byte of a multi-byte UTF-8 character a
    // separator, whatever the locale.
    for (const unsigned char c : text) {
        const bool word = (c < 0x80 && std::isalnum(c)) || c == '_';
        if (word) {
            out += char(c);
            lastSeparator = false;
        } else if (!lastSeparator) {
            // A run at the start or end gives its "-" too: " A & B" becomes "-a-b".
            out += '-';
            lastSeparator = true;
        }
    }
    return lower(out);
}

// The list and the caller share the returned template, so ticker, stinger or inMs can be set after
// it was added. Ids are not compared here; keeping them distinct is up to the caller.
TplPtr addTemplate(std::vector<TplPtr>& list, const std::string& id, const std::string& name,
                   const std::string& category, std::vector<TitleField> fields, DrawFn draw)
{
    auto tpl = std::make_shared<Tpl>();
    tpl->id = id;
    tpl->name = name;
    tpl->category = category;
    tpl->fields = std::move(fields);
    tpl->draw = std::move(draw);
    list.push_back(tpl);
    return tpl;
}

std::vector<TplPtr> builtins()
{
    std::vector<TplPtr> list;
    for (const LowerThirdRow& row : lowerThirdRows())
        for (const char* v : row.variants)
            addTemplate(list, row.idPrefix + std::string(v), row.namePrefix + std::string(v), "GT Title",
                        headlineFields("Headline.Text", "Description.Text"),
                        lowerThird(row.style, "Headline.Text", "Description.Text", palette(v)));
    for (const TickerRow& row : kTickers)
        addTemplate(list, row.id, row.name, "GT Ticker", {makeField("Label.Text", "NEWS"), makeField("Ticker.Text", kBulletTicker)},
                    ticker(palette(row.variant), row.variant, false))
            ->ticker = true;
    addTemplate(list, "ticker-scrollin", "Ticker 10- Scrollin'", "GT Ticker",
                {makeField("Label.Text", "LIVE"), makeField("Ticker.Text", kScrollinTicker)},
                ticker(palette("Black"), "Black", false))
        ->ticker = true;
    // The one ticker built with true as the last argument, and the one whose fields include
    // "Title.Text".
    addTemplate(list, "ticker-scrollin-title", "Ticker 10- Scrollin' with Title", "GT Ticker",
                {makeField("Title.Text", "HEADLINES"), makeField("Label.Text", "LIVE"), makeField("Ticker.Text", kScrollinTicker)},
                ticker(palette("Blue"), "Blue", true))
        ->ticker = true;
    addTemplate(list, "score-vba", "Scoreboard 1- VBA", "GT ScoreBoard",
                {makeField("TeamA.Text", "HOME"), makeField("ScoreA.Text", "0"), makeField("TeamB.Text", "AWAY"),
                 makeField("ScoreB.Text", "0"), makeField("Period.Text", "1ST"), makeField("Clock.Text", "12:00")},
                scoreBar());
    std::vector<TitleField> lineup{makeField("Title.Text", "STARTING LINEUP")};
    for (int n = 1; n <= 5; ++n)
        lineup.push_back(makeField("Player" + std::to_string(n) + ".Text", "Player " + std::to_string(n)));
    addTemplate(list, "score-lineup", "Scoreboard 2- Lineup", "GT ScoreBoard", std::move(lineup), lineupPanel());
    for (const TextRow& row : kTexts)
        addTemplate(list, "text-" + slug(row.name), row.name, "GT Text", {makeField("Message.Text", "Message")},
                    textTpl(row.centred, row.centred, row.effect));
    // The default text is a date placeholder, stored unexpanded: textAt() fills in the wall clock
    // at each drawing. datePlaceholderRate() gives 1 for it, as no "f" comes before the closing
    // brace.
    for (const TimerRow& row : kTimers)
        addTemplate(list, "timer-" + slug(row.name), row.name, "GT Timer", {makeField("Time.Text", "{0:hh:mm:ss tt}")},
                    timerTpl(row.position, row.colour));
    addTemplate(list, "social-kesmo", "Social 1- Kesmo", "GT Social",
                {makeField("Name.Text", "Name"), makeField("Handle.Text", "@handle"),
                 makeField("Message.Text", "Social media message text goes here.")},
                socialCard());
    for (const char* v : {"Blue", "Green"})
        addTemplate(list, "vert-classic-" + std::string(v), "Vert 0- The Classic " + std::string(v), "GT Vertical",
                    headlineFields("Headline.Text", "Description.Text"),
                    verticalWrapper(lowerThird(0, "Headline.Text", "Description.Text", palette(v))));
    for (const char* v : {"Blue", "Green", "Grey", "Purple"}) {
        TplPtr t = addTemplate(list, "stinger-liney-" + std::string(v), "Stinger 1- Liney " + std::string(v),
                               "GT Stingers", {makeField("Logo.Text", "")}, stripeWipe(palette(v)));
        // Set through the returned pointer; 1200 replaces the 600 that a Tpl starts with.
        t->stinger = true;
        t->inMs = 1200;
    }
    addTemplate(list, "legacy-newshd", "NewsHD", "Legacy", headlineFields("Headline", "Description", "HEADLINE", "Description"),
                lowerThird(0, "Headline", "Description", palette("Red")));
    addTemplate(list, "legacy-multiview", "MultiViewHD", "MultiView",
                {makeField("Title", "MultiView"), makeField("Description 1", "Input 1"), makeField("Description 2", "Input 2")},
                twoWindowFrame());
    return list;
}

// Recursive, so a thread that already holds it to read the list can call addCustom(), which locks
// it again.
std::recursive_mutex& templateLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::vector<TplPtr>& allTemplates()
{
    // builtins() reads the two ticker strings at the top of this file, so the first call must not
    // come from a static initialiser that may run before theirs.
    static std::vector<TplPtr> list = builtins();
    return list;
}

std::map<std::string, QImage>& thumbnailCache()
{
    static std::map<std::string, QImage> cache;
    return cache;
}

// Swaps the pointer, not the object: whoever still holds the old template keeps it unchanged. tpl
// must not be null, as its id is read.
void addCustom(const TplPtr& tpl)
{
    std::lock_guard lock(templateLock());
    auto& list = allTemplates();
    const auto it = std::find_if(list.begin(), list.end(), [&](const TplPtr& t) { return t->id == tpl->id; });
    if (it != list.end())
        *it = tpl;
    else
        list.push_back(tpl);
    // The "@" closes the id, so replacing "title-1" drops "title-1@320x180" and leaves
    // "title-10@320x180".
    const std::string prefix = tpl->id + "@";
    auto& cache = thumbnailCache();
    // erase() invalidates the iterator it is given and returns the next one, hence no increment in
    // the loop head.
    for (auto c = cache.begin(); c != cache.end();)
        c = c->first.starts_with(prefix) ? cache.erase(c) : std::next(c);
}

// drawTitle() uses this when a drawing has no template. The id stays empty.
const Tpl& fallbackTemplate()
{
    static const Tpl tpl = [] {
        Tpl t;
        t.name = "Title";
        t.category = "Custom";
        t.fields = {makeField("Message.Text", "Message")};
        t.draw = fallbackDrawer();
        return t;
    }();
    return tpl;
}

}  // namespace kvn::titles

// Placeholders, production templates and Replace Source: the slate at two
// sizes (its texts inside the frame, a bad colour drawn in the default),
// the placeholder source's redraws, the Add Input page's refusal, the nine
// templates against the layout catalogue, the template lookup and the
// builds on the program's engine (bindings, the kinds a program lacks),
// and Replace Source's fields and titles per kind.
#include "app/camera_device_providers.h"
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "sources/frame_feed.h"
#include "sources/source.h"
#include "sources/source_registry.h"
#include "ui/workspace/layout_catalogue.h"
#include "ui/workspace/placeholder_input.h"
#include "ui/workspace/production_templates.h"
#include "ui/workspace/quick_setup_window.h"
#include "ui/workspace/replace_source.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QPushButton>

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <set>

namespace kvn {
namespace {

// The smallest rectangle holding every near-white pixel (the texts and the
// cross), or an empty one.
QRect brightBounds(const QImage& image)
{
    // A default QRect is null, and uniting it with a pixel gives just that pixel, so no first-hit
    // case is needed.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // All three channels must be above 200. The lightened base colour #993A3A and its like
            // stay below that and are not taken for text.
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

TEST(PlaceholderSlate, TextsStayInsideTheFrameAtBothSizes)
{
    for (const QSize size : {QSize(1920, 1080), QSize(640, 360)}) {
        const QImage slate = drawSlate("Field Reporter", "#7A2E2E", size.width(), size.height());
        ASSERT_EQ(slate.size(), size);
        // The texts must keep within the middle 80% of the picture: for 640 x 360 that is 512 x
        // 288, starting at 64, 36.
        const QRect frame(int(0.1 * size.width()), int(0.1 * size.height()), int(0.8 * size.width()),
                          int(0.8 * size.height()));
        const QRect bright = brightBounds(slate);
        EXPECT_FALSE(bright.isEmpty()) << size.width();
        EXPECT_TRUE(frame.contains(bright)) << size.width() << ": text at " << bright.x() << "," << bright.y() << " "
                                            << bright.width() << "x" << bright.height();
        // The role's capitals start in the upper half of its band (0.22 to 0.52 of the height).
        EXPECT_LT(bright.top(), int(0.4 * size.height()));
        // Near the top-left corner: the base colour 25% lighter, #993A3A.
        const QColor corner = slate.pixelColor(10, 10);  // between two stripes
        // 0x7A is 122, and 122 * 1.25 = 152.5, about 0x99; 0x2E is 46, and 46 * 1.25 = 57.5, about
        // 0x3A. The tolerance of 6 leaves room for rounding and shading.
        EXPECT_NEAR(corner.red(), 0x99, 6) << corner.name().toStdString();
        EXPECT_NEAR(corner.green(), 0x3A, 6);
        EXPECT_NEAR(corner.blue(), 0x3A, 6);
    }
    // The two pictures are compared whole, so the same role and size are used and the colour is
    // the one difference.
    const QImage bad = drawSlate("Guest", "#GGG", 640, 360);
    const QImage fallback = drawSlate("Guest", "#1F4E79", 640, 360);
    EXPECT_EQ(bad, fallback) << "a text that is no colour draws the default";
}

TEST(PlaceholderSlate, TheSourceRedrawsOnlyWhenRoleOrColourChange)
{
    InputState input;
    input.key = "p";
    input.type = kPlaceholderType;
    input.title = "Guest";
    const std::unique_ptr<Source> source = makePlaceholderSource(input);
    int reported = 0;
    // Set before start(), because the first picture and its size are reported from there.
    source->onInfo = [&reported](const SourceInfo& info) {
        EXPECT_EQ(info.width, 1920);
        EXPECT_EQ(info.height, 1080);
        ++reported;
    };
    source->start();
    // The feed's serial rises with each picture, so a changed value means the source has redrawn.
    const auto pictures = [&] { return source->feed->serial.load(); };
    ASSERT_EQ(pictures(), 1);
    EXPECT_EQ(reported, 1);

    // The steps build on each other, as the same input is carried through. The third creates the
    // params that later steps edit, and the fourth needs the stored role to show that the title no
    // longer counts. A bad colour still redraws, since the stored text changed. A role of 5 is no
    // text, so the slate goes from "Host" back to the title "Other".
    struct Step {
        const char* what;
        std::function<void(InputState&)> change;
        bool redraws;
    } steps[] = {
        {"the title of one without a role", [](InputState& in) { in.title = "Guest 2"; }, true},
        {"nothing", [](InputState&) {}, false},
        {"a stored role", [](InputState& in) { in.source.params = JsonValue(Json{{"role", "Host"}}); }, true},
        {"the title of one with a role", [](InputState& in) { in.title = "Other"; }, false},
        {"the colour", [](InputState& in) { in.source.params->edit()["colour"] = "#7A2E2E"; }, true},
        {"a colour that is no colour", [](InputState& in) { in.source.params->edit()["colour"] = "#GGG"; }, true},
        {"a role that is no text", [](InputState& in) { in.source.params->edit()["role"] = 5; }, true},
    };
    for (const Step& step : steps) {
        const auto before = pictures();
        step.change(input);
        source->apply(input);
        EXPECT_EQ(pictures() != before, step.redraws) << step.what;
    }
    // The colour is returned as stored; the replacement by the default happens in the drawing, not
    // here.
    EXPECT_EQ(slateText(input), (SlateText{"Other", "#GGG"})) << "the stored text stays as it is";
}

TEST(PlaceholderPage, TheNameIsTrimmedAndABlankOneRefused)
{
    QString error;
    // The second argument picks from a palette of eight and wraps: 9 % 8 = 1, the second colour.
    const std::vector<NewInput> made = collectPlaceholder("  Guest  ", 9, error);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(made[0].type, kPlaceholderType);
    EXPECT_EQ(made[0].title, "Guest");
    EXPECT_EQ(made[0].source.params->get(), (Json{{"role", "Guest"}, {"colour", "#7A2E2E"}})) << "9 modulo 8";
    // A blank name returns an empty list and sets the message, which is how the caller tells a
    // refusal from success.
    EXPECT_TRUE(collectPlaceholder(" \t ", 0, error).empty());
    EXPECT_EQ(error, "Please enter a name.");
}

TEST(ProductionTemplates, TheNineFitTheLayoutCatalogue)
{
    const std::vector<workspace::Layout> catalogue = workspace::layoutCatalogue(workspace::LayoutStyle{});
    const std::vector<ProductionTemplate>& templates = productionTemplates();
    ASSERT_EQ(templates.size(), 9u);
    std::set<std::string> names;
    for (const ProductionTemplate& production : templates) {
        names.insert(production.name);
        EXPECT_FALSE(production.roles.empty()) << production.name;
        EXPECT_FALSE(production.layouts.empty()) << production.name;
        for (const TemplateLayout& entry : production.layouts) {
            const std::optional<workspace::Layout> layout = workspace::findLayout(catalogue, entry.layout);
            // Fatal, because the next line dereferences the layout.
            ASSERT_TRUE(layout) << production.name << ": " << entry.layout;
            // A template may leave boxes of its layout unused but may not name more than there
            // are.
            EXPECT_LE(entry.boxes.size(), layout->boxes.size()) << entry.name;
            // The entries are indices into the template's own roles, so each has to lie within
            // that list.
            for (const int role : entry.boxes)
                EXPECT_TRUE(role >= 0 && std::size_t(role) < production.roles.size()) << entry.name;
        }
    }
    // The set drops duplicates, so nine entries prove that the names differ.
    EXPECT_EQ(names.size(), 9u);
    EXPECT_EQ(templates[0].name, "Podcast \u2014 2 Hosts");

    // The text is matched against the start of a name, ignoring case, and the first match in list
    // order wins: "podcast" finds the two hosts, and the longer text is needed for the other
    // podcast. Empty text matches nothing although each name begins with it, and a leading space
    // is not trimmed.
    struct Lookup {
        const char* value;
        const char* found;  // null: none
    } lookups[] = {{"podcast", "Podcast \u2014 2 Hosts"},
                   {"Podcast \u2014 Host", "Podcast \u2014 Host + 2 Guests"},
                   {"PANEL", "Panel Discussion"},
                   {"Webinar", "Webinar / Presentation"},
                   {"interview", "Interview"},
                   {"", nullptr},
                   {"Views", nullptr},
                   {" News", nullptr}};
    for (const Lookup& l : lookups) {
        const ProductionTemplate* found = findTemplate(l.value);
        EXPECT_EQ(found ? found->name : std::string("-"), l.found ? l.found : "-") << l.value;
    }
}

// A thumbnail shows the template's first layout in its roles' colours.
TEST(ProductionTemplates, ThumbnailsColourTheFirstLayoutsBoxesByRole)
{
    const std::vector<workspace::Layout> catalogue = workspace::layoutCatalogue(workspace::LayoutStyle{});
    // Colours follow the role, not the box. Worship puts its second role in the big box, so its
    // list begins with the second colour.
    struct Case {
        const char* production;
        const char* layout;
        std::vector<const char*> colours;  // box by box
    } cases[] = {
        {"Interview", "Interview", {"#1f4e79", "#7a2e2e"}},
        {"Worship", "1 + 2", {"#7a2e2e", "#1f4e79", "#2e6b3f"}},
        {"Gaming", "PiP Bottom Right", {"#1f4e79", "#7a2e2e"}},
    };
    for (const Case& c : cases) {
        const QImage thumbnail = templateThumbnail(*findTemplate(c.production), 160, 90);
        ASSERT_EQ(thumbnail.size(), QSize(160, 90));
        const workspace::Layout layout = *workspace::findLayout(catalogue, c.layout);
        ASSERT_EQ(layout.boxes.size(), c.colours.size()) << c.production;
        for (std::size_t k = 0; k < layout.boxes.size(); ++k) {
            const workspace::LayoutBox& box = layout.boxes[k];
            // Inside the box, clear of any smaller box drawn over it.
            const double x = box.x + box.w * (k == 0 ? 0.2 : 0.5), y = box.y + box.h * (k == 0 ? 0.2 : 0.5);
            EXPECT_EQ(thumbnail.pixelColor(int(x * 160), int(y * 90)).name(), c.colours[k]) << c.production << " " << k;
        }
    }
    // Row 6 of 90 is at 0.067 of the height, above the Interview boxes, which start at 0.232. The
    // background shows there.
    EXPECT_EQ(templateThumbnail(*findTemplate("Interview"), 160, 90).pixelColor(80, 6).name(), "#14191e");
}

// The tests share the one Engine instance, so each starts without inputs. Preview and active hold
// input keys and are reset too, or they would still name inputs that are gone.
class TemplateBuilds : public ::testing::Test {
protected:
    TemplateBuilds()
    {
        store().patch([](ProductionState& show) {
            show.inputs.clear();
            show.preview.reset();
            show.active.reset();
        }, false);
    }
    static Engine& engine() { return Engine::instance(); }
    static Store& store() { return engine().store(); }
    static std::vector<std::string> titles()
    {
        std::vector<std::string> out;
        for (const InputState& in : store().state.inputs)
            out.push_back(in.title);
        return out;
    }
    // Returns the first input with the title. The reference points into the store, so take a copy
    // if the input is to be compared after a change. On a miss it falls back to the first input,
    // which requires the list not to be empty.
    const InputState& titled(const std::string& title)
    {
        for (const InputState& in : store().state.inputs)
            if (in.title == title)
                return in;
        ADD_FAILURE() << "no " << title;
        return store().state.inputs.front();
    }
    // The makers return null because the builds only need to know that a kind is registered; no
    // source is made from them here.
    static SourceRegistry with(std::initializer_list<const char*> types)
    {
        SourceRegistry registry;
        for (const char* type : types)
            registry.add(type, [](const InputState&) { return std::unique_ptr<Source>(); });
        return registry;
    }
};

TEST_F(TemplateBuilds, KindsTheProgramLacksAreLeftOut)
{
    // An empty registry offers no Scoreboard, so the template yields its three roles and one
    // layout.
    const SourceRegistry none;
    buildTemplate(engine(), &none, *findTemplate("Sports"), {}, true, true);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Main Camera", "Close-up", "Reverse", "Main + Close-up"}));
    const SourceRegistry scoreboard = with({"Scoreboard"});
    buildTemplate(engine(), &scoreboard, *findTemplate("Sports"), {}, true, true);
    // The second build adds to the first: 4 + 5 = 9 inputs, now with the scoreboard at the end.
    EXPECT_EQ(titles().size(), 9u);
    EXPECT_EQ(titles().back(), "Scoreboard");
    // Index 4 is the first input of the second build, so a build puts its own first role on
    // preview.
    EXPECT_EQ(store().state.preview, store().state.inputs[4].key) << "the second Main Camera";

    const SourceRegistry clock = with({"Clock"});
    buildTemplate(engine(), &clock, *findTemplate("Gaming"), {}, false, true);
    EXPECT_EQ(titles().back(), "Starting Soon");
    EXPECT_EQ(titled("Starting Soon").type, "Clock");
    // Nine inputs were there before, so index 9 is the first one this build added, and the total
    // of 12 means it added three.
    EXPECT_EQ(titles()[9], "Game") << "no layouts without makeLayouts";
    EXPECT_EQ(titles().size(), 12u);
}

TEST_F(TemplateBuilds, ABoundRoleFillsItsBoxesAndGetsNoPlaceholder)
{
    const std::string cam = engine().inputList().addInput("Colour", InputSource{}, "Cam").key;
    // The list binds by position: the Cam takes the first role, and the roles without an entry get
    // placeholders.
    buildTemplate(engine(), nullptr, *findTemplate("Interview"), {cam}, true, false);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Cam", "Guest", "Wide", "Interview Two Shot",
                                                  "Guest + Interviewer PiP"}));
    const InputState& pip = titled("Guest + Interviewer PiP");
    EXPECT_EQ(pip.layers[0].input, titled("Guest").key);
    EXPECT_EQ(pip.layers[1].input, cam);
    // Guest keeps the second colour although it is the first placeholder made: the colour goes
    // with the role's place in the template.
    EXPECT_EQ(titled("Guest").source.params->get(), (Json{{"role", "Guest"}, {"colour", "#7A2E2E"}}));
    // The first role goes on preview even when it is an existing input.
    EXPECT_EQ(store().state.preview, cam);

    // Gives the refusal's message, or an empty text when the build went through.
    const auto quickSetup = [](const std::string& value) {
        try {
            handleQuickSetup(engine(), nullptr, makeFunctionCall("QuickSetup", "", value));
            return std::string();
        } catch (const ApiError& error) {
            return std::string(error.what());
        }
    };
    const std::size_t count = store().state.inputs.size();
    EXPECT_EQ(quickSetup(""), "Unknown template: ");
    EXPECT_EQ(quickSetup("Cooking|Cam"), "Unknown template: Cooking|Cam");
    // Cam is found and Ghost is not. Inputs are resolved before building, so a half-valid list
    // leaves the count unchanged.
    EXPECT_EQ(quickSetup("News|Cam,Ghost"), "Input not found: Ghost");
    EXPECT_EQ(store().state.inputs.size(), count) << "refusals add nothing";
    // The empty part before the comma leaves the first role unbound, and the space before Cam is
    // ignored.
    EXPECT_EQ(quickSetup("News|, Cam"), "");
    EXPECT_EQ(titled("Live Hit").layers[1].input, cam) << "the second role by title";
}

TEST(ReplaceSource, EachKindGivesItsTypeSourceAndTitle)
{
    struct Case {
        ReplaceKind kind;
        const char* text;
        const char* type;    // empty: refused
        const char* title;   // or the warning
    } cases[] = {
        {ReplaceKind::File, " /media/Logo.PNG ", "Image", "Logo.PNG"},
        {ReplaceKind::File, "/media/clip.mov", "Video", "clip.mov"},
        {ReplaceKind::File, "/media/still.tga", "Image", "still.tga"},
        {ReplaceKind::File, "/media/noending", "Video", "noending"},
        {ReplaceKind::File, "   ", "", "Choose a file."},
        {ReplaceKind::Ndi, "STUDIO (Cam 1)", "NDI", "STUDIO (Cam 1)"},
        {ReplaceKind::Ndi, "", "", "Choose an NDI source."},
        {ReplaceKind::WebBrowser, "example.com/page", "Browser", "https://example.com/page"},
        {ReplaceKind::WebBrowser, "rtmp://host/x", "Browser", "rtmp://host/x"},
        {ReplaceKind::WebBrowser, " ", "", "Enter a URL."},
        {ReplaceKind::Colour, "#FF0000", "Colour", "Colour #FF0000"},
    };
    for (const Case& c : cases) {
        QString error;
        const std::optional<Replacement> r = textReplacement(c.kind, c.text, error);
        // An empty type marks a refusal, and the title column then holds the warning.
        if (!*c.type) {
            EXPECT_FALSE(r) << c.text;
            EXPECT_EQ(error, c.title) << c.text;
            continue;
        }
        ASSERT_TRUE(r) << c.text;
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(r->type, c.type) << c.text;
        EXPECT_EQ(r->title, c.title) << c.text;
    }
    QString error;
    // The path is trimmed as the title is, so no spaces reach the stored source.
    EXPECT_EQ(textReplacement(ReplaceKind::File, " /media/Logo.PNG ", error)->source.path, "/media/Logo.PNG");
    EXPECT_EQ(textReplacement(ReplaceKind::WebBrowser, "example.com", error)->source.path, "https://example.com");
    // Copied into a local, since the optional it comes from is a temporary that ends with this
    // statement.
    const InputSource colour = textReplacement(ReplaceKind::Colour, "#FF0000", error)->source;
    EXPECT_EQ(colour.colour, "#FF0000");
    EXPECT_EQ(colour.colourMode, "Colour");
    EXPECT_EQ(textReplacement(ReplaceKind::Ndi, "A", error)->source.deviceLabel, "A");

    // The first argument is whether to keep the name. Without it the new title is used, unless
    // that is empty, in which case the old one stays.
    EXPECT_EQ(replacedTitle(true, "Guest", "Colour #FF0000"), "Guest");
    EXPECT_EQ(replacedTitle(false, "Guest", "Colour #FF0000"), "Colour #FF0000");
    EXPECT_EQ(replacedTitle(false, "Guest", ""), "Guest");
}

// A card with two connectors is listed once per connector, one with a
// single connector under its name; OK hands its maker the connector and
// the first entry of each option list.
TEST_F(TemplateBuilds, TheReplaceDialogOffersEveryConnectorOfACard)
{
    std::vector<CameraDeviceRegistry::Provider>& providers = CameraDeviceRegistry::providers();
    // The provider list is shared by the whole program, so its size is noted here and restored
    // after the dialog has done its work.
    const std::size_t had = providers.size();
    CameraDeviceRegistry::Device two;
    two.name = "Card A";
    two.inputs = {"SDI 1", "SDI 2"};
    two.resolutions = {"1080p", "720p"};
    // Frame rates are listed per resolution, so the first rate offered depends on the resolution
    // chosen: 1080p gives 50.
    two.frameRates = {{"1080p", {"50", "25"}}};
    two.pixelFormats = {"UYVY"};
    CameraDeviceRegistry::Device one;
    one.name = "Card B";
    one.inputs = {"HDMI"};
    CameraDeviceRegistry::Choices chosen;
    CameraDeviceRegistry::Provider provider;
    provider.list = [=] { return std::vector<CameraDeviceRegistry::Device>{two, one}; };
    // Holds a reference to the local chosen, so this provider must be off the shared list before
    // the test returns.
    provider.make = [&chosen](const CameraDeviceRegistry::Device& device, const CameraDeviceRegistry::Choices& c) {
        chosen = c;
        InputSource source;
        source.colour = "#00FF00";
        return NewInput{"Colour", source, device.name + " " + c.input};
    };
    providers.push_back(provider);

    const std::string key = addPlaceholder(engine(), "Guest", 1);
    openReplaceDialog(engine(), nullptr, key);
    QWidget* dialog = nullptr;
    // The dialog is not returned by the call that opens it, so it is found by its title, which
    // carries the input's name. Hidden windows are skipped.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Replace Source: Guest")
            dialog = w;
    ASSERT_NE(dialog, nullptr);
    auto* cameras = dialog->findChild<QComboBox*>("replaceCamera");
    ASSERT_NE(cameras, nullptr);
    QStringList listed;
    for (int i = 0; i < cameras->count(); ++i)
        listed << cameras->itemText(i);
    // The exact list holds only while providers registered earlier offer no device of their own.
    EXPECT_EQ(listed, (QStringList{"Card A \u2014 SDI 1", "Card A \u2014 SDI 2", "Card B"}));
    cameras->setCurrentIndex(1);
    // The button is found by its text, and click() runs its handlers before it returns, so the
    // results can be checked straight after.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == "OK")
            button->click();
    providers.resize(had);

    const InputState& replaced = *store().inputByKey(key);
    EXPECT_EQ(replaced.type, "Colour");
    // The maker proposed "Card A SDI 2", but the dialog's default is to keep the existing name.
    EXPECT_EQ(replaced.title, "Guest") << "the name is kept";
    EXPECT_EQ(chosen.input, "SDI 2");
    EXPECT_EQ(chosen.resolution, "1080p");
    EXPECT_EQ(chosen.frameRate, "50");
    EXPECT_EQ(chosen.videoFormat, "UYVY");
    // The device lists no audio inputs, so there is no first entry to take and the choice stays
    // empty.
    EXPECT_EQ(chosen.audioInput, "");
    EXPECT_TRUE(chosen.audioEnabled);
}

// The window's Create with the layouts left out and a role bound; the role
// rows then list the inputs just made.
TEST_F(TemplateBuilds, TheQuickSetupWindowBuildsWhatItsOptionsSay)
{
    // Added before the window opens, so that its role rows can offer it.
    const std::string cam = engine().inputList().addInput("Colour", InputSource{}, "Cam").key;
    openQuickSetup(engine(), nullptr);
    // The second call must reuse the window already open; the count of visible ones below proves
    // it.
    openQuickSetup(engine(), nullptr);
    QWidget* window = nullptr;
    int windows = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Quick Setup") {
            window = w;
            ++windows;
        }
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(windows, 1);
    for (QCheckBox* box : window->findChildren<QCheckBox*>())
        if (box->text() == "Create the Multi-Box layouts")
            box->setChecked(false);
    // One box per role of the template selected at first. Entry 0 stands for no input, so the Cam,
    // shown as number and title, is entry 1.
    QList<QComboBox*> roles = window->findChildren<QComboBox*>();
    ASSERT_EQ(roles.size(), 3) << "Podcast \u2014 2 Hosts first";
    EXPECT_EQ(roles[0]->itemText(1), "1 Cam");
    roles[1]->setCurrentIndex(1);  // Host 2: the Cam
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == "Create")
            button->click();
    // Host 2 is bound to the Cam and so gets no placeholder; the other two roles do.
    EXPECT_EQ(titles(), (std::vector<std::string>{"Cam", "Host 1", "Wide"})) << "no layouts, no title catalogue";
    // Fetched again, because the pointers from before Create would be stale if the rows were
    // rebuilt.
    roles = window->findChildren<QComboBox*>();
    ASSERT_EQ(roles.size(), 3);
    // The leading entry plus the three inputs now in the show: Cam, Host 1 and Wide.
    EXPECT_EQ(roles[0]->count(), 4) << "the new inputs are offered";
    window->close();
    // Lets events posted by the closing be handled here, before another test searches the
    // top-level widgets.
    QApplication::processEvents();
}

TEST_F(TemplateBuilds, AReplacementKeepsKeyNumberAndLayersAndSkipsAVanishedInput)
{
    buildTemplate(engine(), nullptr, *findTemplate("Interview"), {}, true, false);
    // A copy, not a reference: the key and number are compared after the input has been changed,
    // and the key is used again once it is gone.
    const InputState guest = titled("Guest");
    QString error;
    const Replacement red = *textReplacement(ReplaceKind::Colour, "#FF0000", error);
    ASSERT_TRUE(applyReplacement(engine(), guest.key, red, false));
    const InputState& now = *store().inputByKey(guest.key);
    EXPECT_EQ(now.type, "Colour");
    EXPECT_EQ(now.title, "Colour #FF0000");
    EXPECT_EQ(now.number, guest.number);
    // Layers refer to inputs by key, so keeping the key is what leaves the picture-in-picture
    // showing the replaced input.
    EXPECT_EQ(titled("Guest + Interviewer PiP").layers[0].input, guest.key);

    const std::size_t count = store().state.inputs.size();
    engine().inputList().removeInput(guest.key);
    // The input can go while a replacement is being chosen. The call then returns false instead of
    // adding a new input.
    EXPECT_FALSE(applyReplacement(engine(), guest.key, red, true));
    EXPECT_EQ(store().state.inputs.size(), count - 1) << "nothing added for the vanished input";
}

}  // namespace
}  // namespace kvn

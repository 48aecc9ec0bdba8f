// One vendor Input element against one of our inputs: the common
// attributes both ways (texts kept where values agree), keys, titles,
// virtual inputs, unknown kinds, lists and the choice between the stored
// element and a default one.
#include "interop/input_element.h"

#include "interop/input_templates.h"
#include "model/input_state.h"
#include "qstring_print.h"
#include "xml_fixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kvn;
using namespace kvn::vmixio;

namespace {

// Reads the element as input 1 and writes it back from the stored entry.
struct RoundTrip {
    // The folder is declared before ctx because members are initialised in that order and ctx
    // takes its path. It also outlives ctx, since destruction runs the other way.
    QTemporaryDir dir;
    Ctx ctx{dir.path()};
    InputState read(const QString& xml) { return readInput(parsedXml(xml), 1, ctx); }
    // Writing depends on an earlier read of the same key: read fills ctx.stored, and without an
    // entry there the element comes from a template. Without a list the input is taken to be the
    // whole show.
    XNode write(const InputState& input, std::vector<InputState> inputs = {}) {
        if (inputs.empty()) inputs = {input};
        // WriteCtx holds pointers, so the list, the stored elements and the notes live in the
        // fixture. The numbers are built from this list, so an input that is not in it has no
        // number.
        shown = inputs;
        WriteCtx w;
        for (const InputState& i : shown) w.numbers[i.key] = i.number;
        w.inputs = &shown;
        w.stored = &ctx.stored;
        w.report = &notes;
        XNode e;
        return writeInput(e, input, w);
    }
    std::vector<InputState> shown;
    // Notes made while writing land here, and those made while reading land in ctx.report, so a
    // test has to look at the right one of the two.
    Report notes;
};

// Keeps the attributes in document order, so comparing two of these strings also finds an
// attribute that moved.
QString attributes(const XNode& e) {
    QStringList out;
    for (const auto& [n, v] : e.attributes) out << n + "=" + v;
    return out.join(' ');
}

}  // namespace

// Many values here are out of range or unknown to us. They read as a usable default, and most of
// the original texts must still go back unchanged as long as the input was not edited.
TEST(InputElement, CommonAttributesReadAndWrittenBack) {
    RoundTrip t;
    const QString xml =
        "<Input Type=\"1\" Key=\"00000000-0000-0000-0000-000000000000\" OriginalTitle=\"logo.png\" Title=\"\" State=\"0\" "
        "Position=\"12\" RangeStart=\"0\" RangeStop=\"2.4\" SelectedIndex=\"1\" Category=\"9\" MouseClickAction=\"42\" "
        "GOClickAction=\"102\" AspectRatio=\"100\" TallyNumber=\"-3\" TallyCOMPort=\"None\" Loop=\"true\" Rate=\"1.0\" "
        "Vendor=\"kept\" Collapsed=\"False\" AutoPlay=\"True\" AutoPause=\"True\" AutoRestart=\"False\" Mirror=\"False\" "
        "FrameDelay=\"0\">C:\\img\\logo.png</Input>";
    InputState in = t.read(xml);
    EXPECT_EQ(in.type, "Image");
    // The empty Title falls back to OriginalTitle. The nil key is no identity either, so the input
    // gets a fresh one.
    EXPECT_EQ(in.title, "logo.png");
    EXPECT_NE(in.key, "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(in.state, "Paused");
    // A RangeStart of 0 means no mark, which we hold as -1, while the RangeStop of 2.4 is a real
    // mark.
    EXPECT_EQ(in.markIn, -1);
    EXPECT_DOUBLE_EQ(in.markOut, 2.4);
    EXPECT_EQ(in.selectedIndex, 0) << "only lists and slides read it";
    // Category 9 reads as 0 but is still written back as 9, because the input's value has not
    // changed since it was read.
    EXPECT_EQ(in.category, 0);
    EXPECT_EQ(in.mouseClickAction, "Preview");
    EXPECT_EQ(in.goAction, "Overlay3");
    EXPECT_EQ(in.aspect, "Source");
    EXPECT_FALSE(in.tallyNumber);
    EXPECT_FALSE(in.comPort);
    EXPECT_TRUE(in.loop);
    EXPECT_EQ(t.ctx.report.missing, QStringList{"C:\\img\\logo.png"});

    // 12.7 still counts as the stored 12 although it would round to 13, so the text stays. 13.6
    // further down no longer does, and is written rounded as 14.
    in.position = 12.7;
    XNode back = t.write(in);
    // The expectation starts from the same text and changes only the three attributes that may
    // differ: the nil key, click action 42, which read as Preview and is written as 0, and tally
    // number -3, which read as none and is written as 0.
    XNode expected = parsedXml(xml);
    expected.setAttribute("Key", QString::fromStdString(in.key));
    expected.setAttribute("MouseClickAction", "0");
    expected.setAttribute("TallyNumber", "0");
    // The sound, picture, layer and trigger attributes the element lacked follow the common ones.
    EXPECT_EQ(attributes(back).left(attributes(expected).size()).toStdString(), attributes(expected).toStdString())
        << "only the fresh key, the unknown click action and the tally number";
    EXPECT_EQ(back.text, "C:\\img\\logo.png");

    in.title = "Logo";
    in.state = "Running";
    in.position = 13.6;
    in.category = 2;
    in.tallyNumber = 4;
    // This write starts again from the element as it was read, not from the result of the write
    // before, so each value is compared with the original text.
    back = t.write(in);
    EXPECT_EQ(back.attribute("Title"), "Logo");
    EXPECT_EQ(back.attribute("State"), "2");
    EXPECT_EQ(back.attribute("Position"), "14");
    EXPECT_EQ(back.attribute("Category"), "2");
    EXPECT_EQ(back.attribute("TallyNumber"), "4");

    // Without a Title attribute one is added after State only when the title changed.
    InputState plain = t.read("<Input Type=\"1\" State=\"1\" OriginalTitle=\"a.png\" />");
    // The title was taken from OriginalTitle and still equals it, so no Title is needed.
    EXPECT_FALSE(t.write(plain).hasAttribute("Title"));
    plain.title = "Renamed";
    const XNode renamed = t.write(plain);
    // Index 2 is the place right after Type and State, so the new attribute goes in the middle and
    // not at the end.
    EXPECT_EQ(renamed.attributes[2].first, "Title");
}

TEST(InputElement, KindsVirtualInputsAndTemplates) {
    RoundTrip t;
    InputState unknown = t.read("<Input Type=\"99\" Key=\"k99\" Title=\"Odd\" Strange=\"1\" />");
    EXPECT_EQ(unknown.type, "Blank");
    EXPECT_EQ(t.ctx.report.notes.named().back(),
              "Input 1 \"Odd\": vMix input type 99 is not known to Kavren (kept as a Blank input, saved back unchanged)");
    // The input became a Blank for us, yet the stored element is used and not a Blank template.
    // That keeps type 99 and the attribute we know nothing about.
    const XNode odd = t.write(unknown);
    EXPECT_EQ(odd.attribute("Type"), "99");
    EXPECT_EQ(odd.attribute("Strange"), "1") << "its own element goes back";

    InputState output = t.read("<Input Type=\"11200\" Title=\"Out\" />");
    EXPECT_EQ(t.ctx.report.notes.named().back(), "Input 1 \"Out\": vMix Output input");

    InputState fake = t.read("<Input Type=\"22\" Key=\"v1\" VirtualInputKey=\"00000000-0000-0000-0000-000000000000\" Colour=\"-1\" />");
    // A nil VirtualInputKey names no source. The element then reads as the Colour its attributes
    // describe and is written with code 12, not with the virtual code 22.
    EXPECT_TRUE(fake.virtualOf.empty());
    EXPECT_EQ(typeCode(t.write(fake)), 12) << "no source: its own type's code";

    InputState camera;
    camera.key = "cam";
    camera.type = "Camera";
    camera.title = "Camera 1";
    camera.number = 1;
    InputState copy = camera;
    copy.key = "copy";
    copy.number = 2;
    copy.virtualOf = "cam";
    // Both inputs are passed so that the writer can find the source that virtualOf names. The code
    // 22 then takes the place of the Camera type's own code.
    const XNode virt = t.write(copy, {camera, copy});
    EXPECT_EQ(typeCode(virt), 22);
    EXPECT_EQ(virt.attribute("VirtualInputKey"), "cam");
    EXPECT_EQ(virt.attribute("OriginalTitle"), "Camera 1");

    InputState clock;
    clock.key = "clk";
    clock.type = "Clock";
    clock.title = "Clock";
    const XNode colour = t.write(clock);
    EXPECT_EQ(typeCode(colour), 12);
    EXPECT_EQ(colour.attribute("Colour"), "0");
    EXPECT_EQ(t.notes.notes.named().back(), "Input 1 \"Clock\": Kavren input type Clock has no vMix equivalent, saved as a transparent Colour input");
    InputState zoom = clock;
    zoom.type = "Zoom";
    t.write(zoom);
    EXPECT_EQ(t.notes.notes.named().back(), "Input 1 \"Clock\": the vMix settings of Zoom inputs are vMix's defaults (no Zoom input made by vMix was seen)");

    // A stored element of another family is dropped for the new type's template.
    InputState changed = t.read("<Input Type=\"1\" Key=\"img\" Title=\"x\" Extra=\"1\">C:\\a.png</Input>");
    // The stored element belongs to an image, so after the change of type neither its unknown
    // attribute nor its title may leak into the new element.
    changed.type = "Colour";
    changed.source.colour = "#FF0000";
    const XNode recoloured = t.write(changed);
    EXPECT_EQ(typeCode(recoloured), 12);
    EXPECT_FALSE(recoloured.hasAttribute("Extra"));
    EXPECT_EQ(recoloured.attribute("OriginalTitle"), "Colour");

    // Colours: ARGB with the alpha deciding the mode.
    EXPECT_EQ(t.read("<Input Type=\"12\" Colour=\"-65536\" />").source.colour, "#FF0000");
    // The number is a signed 32-bit ARGB value. 16711680 is 0x00FF0000, red with alpha 0, so it
    // reads as transparent; -65536 in the line before is 0xFFFF0000, the same red but opaque.
    EXPECT_EQ(t.read("<Input Type=\"12\" Colour=\"16711680\" />").source.colourMode, "Transparent");
}

TEST(InputElement, ListsAndTriggers) {
    RoundTrip t;
    QDir(t.dir.path()).mkpath("clips");
    // Only b.mp4 exists, so of the three entries one can be found, one is missing and the URL is
    // not looked for.
    QFile(t.dir.path() + "/clips/b.mp4").open(QIODevice::WriteOnly);
    // Rows are separated by CRLF and fields by a bar; the second field is the title and the fifth
    // says whether the item is enabled. The text has to be escaped for the attribute, because an
    // XML parser turns bare line breaks in a value into spaces and the rows would run together.
    const QString videos = "C:\\v\\a.mp4|a.mp4|0|0|False|False\r\nD:\\old\\clips\\b.mp4|Intro|0|0|True|False\r\nhttp://h/c.mp4|c.mp4|0|0|True|False";
    const QString xml = "<Input Type=\"14\" Key=\"l\" Title=\"L\" SelectedIndex=\"3\" AutoPlayNextItem=\"False\" Videos=\"" +
                        escapeAttribute(videos) + "\" Triggers=\"" +
                        escapeAttribute("<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<ArrayOfInputTrigger><InputTrigger><Function>Cut</Function>"
                                        "<Trigger>OnCompletion</Trigger></InputTrigger></ArrayOfInputTrigger>") + "\" />";
    InputState list = t.read(xml);
    ASSERT_TRUE(list.list);
    ASSERT_EQ(list.list->items.size(), 3u);
    // The title in the row equals the file name, so it counts as no title of its own. Intro in the
    // second row does not and is kept.
    EXPECT_FALSE(list.list->items[0].title);
    EXPECT_FALSE(list.list->items[0].enabled);
    EXPECT_EQ(list.list->items[1].path, (t.dir.path() + "/clips/b.mp4").toStdString());
    EXPECT_EQ(list.list->items[1].title, "Intro");
    EXPECT_FALSE(list.list->autoPlayNext);
    // The vendor counts list entries from 1 and we count from 0, so 3 becomes 2.
    EXPECT_EQ(list.selectedIndex, 2);
    EXPECT_EQ(t.ctx.report.missing, QStringList{"C:\\v\\a.mp4"}) << "URLs are never missing";
    EXPECT_EQ(t.ctx.report.found.named().size(), 1);
    ASSERT_EQ(list.triggers.size(), 1u);
    EXPECT_EQ(list.triggers[0].trigger, "OnCompletion");

    // The second item now holds the path found in the temporary folder, but the vendor's original
    // path has to be written for it.
    XNode back = t.write(list);
    EXPECT_EQ(back.attribute("Videos").toStdString(), videos.toStdString()) << "the list's text as it was read";
    // Now the rows are composed anew. The known items keep their vendor paths, and the new one
    // gets backslashes, its file name as title and True for enabled.
    list.list->items[0].enabled = true;
    list.list->items.push_back({.path = "/new/d.mov"});
    back = t.write(list);
    EXPECT_EQ(back.attribute("Videos"), "C:\\v\\a.mp4|a.mp4|0|0|True|False\r\nD:\\old\\clips\\b.mp4|Intro|0|0|True|False\r\n"
                                        "http://h/c.mp4|c.mp4|0|0|True|False\r\n\\new\\d.mov|d.mov|0|0|True|False");
}

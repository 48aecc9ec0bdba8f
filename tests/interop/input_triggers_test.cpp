// An input's triggers into its Input element's Triggers document: left as
// read while they are the same, otherwise rewritten in the show's order
// with every unchanged trigger in its own element.
#include "interop/input_triggers.h"

#include "interop/function_elements.h"
#include "interop/input_element.h"
#include "model/input_state.h"
#include "qstring_print.h"
#include "xml_fixtures.h"

#include <gtest/gtest.h>

using namespace kvn;
using namespace kvn::vmixio;

namespace {

// Two vendor triggers, each with a controller child of the vendor's own.
QString triggersDocument() {
    // MIDINote serves as a marker. Our triggers do not carry it, so finding 7 or 9 after a write
    // proves that the old element was reused, while a new default element shows 0.
    XNode doc;
    doc.name = "ArrayOfInputTrigger";
    doc.attributes = {{"xmlns:xsd", "http://www.w3.org/2001/XMLSchema"}, {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"}};
    const std::pair<const char*, const char*> triggers[] = {{"OnTransitionIn", "7"}, {"OnTransitionOut", "9"}};
    for (const auto& [trigger, note] : triggers) {
        XNode t = functionElement("InputTrigger");
        t.setChildText("Trigger", trigger);
        t.setChildText("Function", "Fade");
        t.setChildText("MIDINote", note);
        doc.children.push_back(std::move(t));
    }
    return toXml(doc);
}

// The constructor stores the text in the element and reads the same text into the input, so the
// show and the document agree at the start. A test then changes input.triggers and calls written()
// to see what a write makes of the difference.
struct Triggers {
    XNode element = parsedXml("<Input />");
    InputState input;
    WriteCtx ctx;
    explicit Triggers(const QString& text) {
        element.setAttribute("Triggers", text);
        XNode doc;
        // A text that does not parse leaves the list empty, and the test supplies any triggers
        // itself.
        if (parseXmlText(text, doc))
            for (const XNode& c : doc.children) input.triggers.push_back(readTrigger(c));
    }
    XNode written() {
        writeTriggers(element, input, ctx);
        XNode doc;
        // EXPECT and not ASSERT, because GoogleTest's fatal checks can be used only in functions
        // that return void.
        EXPECT_TRUE(parseXmlText(element.attribute("Triggers"), doc));
        return doc;
    }
};

}  // namespace

TEST(InputTriggers, WritingReusesTheElementsOfUnchangedTriggers) {
    const QString text = triggersDocument();
    {
        Triggers t(text);
        t.written();
        // Compares the stored text, not the parsed tree: a rewrite could produce an equal tree
        // with different bytes.
        EXPECT_EQ(t.element.attribute("Triggers"), text) << "unchanged: byte for byte";
    }
    {
        Triggers t(text);
        // Old elements are matched by what the trigger says, not by its place, so each note
        // follows its trigger to the new position.
        std::swap(t.input.triggers[0], t.input.triggers[1]);
        const XNode doc = t.written();
        ASSERT_EQ(doc.children.size(), 2u);
        EXPECT_EQ(doc.children[0].childText("MIDINote"), "9") << "moved, in its own element";
        EXPECT_EQ(doc.children[1].childText("MIDINote"), "7");
    }
    {
        Triggers t(text);
        // One trigger changes and the other is duplicated. The first copy takes the old element
        // with note 9, which is then used up, so the second copy starts from the default with note
        // 0.
        t.input.triggers[0].delay = 250;
        t.input.triggers.push_back(t.input.triggers[1]);
        const XNode doc = t.written();
        ASSERT_EQ(doc.children.size(), 3u);
        EXPECT_EQ(doc.children[0].childText("MIDINote"), "0") << "a changed trigger starts from the default element";
        EXPECT_EQ(doc.children[0].childText("Delay"), "250");
        EXPECT_EQ(doc.children[1].childText("MIDINote"), "9");
        EXPECT_EQ(doc.children[2].childText("MIDINote"), "0") << "each old element is used once";
    }
    {
        Triggers t(text);
        // The remaining trigger is now at index 0, where the document had another one, and it must
        // not take over that element.
        t.input.triggers.erase(t.input.triggers.begin());
        const XNode doc = t.written();
        ASSERT_EQ(doc.children.size(), 1u);
        EXPECT_EQ(doc.children[0].childText("Trigger"), "OnTransitionOut");
    }
}

TEST(InputTriggers, AbsentOrBrokenDocumentsAreReplaced) {
    for (const char* text : {"", "not xml <", "<ArrayOfInputTrigger"}) {
        Triggers t(text);
        t.input.triggers = {InputTrigger{.trigger = "OnCompletion", .function = "Cut", .input = "k2"}};
        // The show refers to an input by key and the document by number. This entry lets the
        // writer turn k2 into Number 2.
        t.ctx.numbers["k2"] = 2;
        const XNode doc = t.written();
        EXPECT_EQ(doc.name, "ArrayOfInputTrigger") << text;
        ASSERT_EQ(doc.children.size(), 1u) << text;
        EXPECT_EQ(doc.children[0].findChild("Input")->childText("Number"), "2");
    }
    Triggers none("");
    // Both sides hold no triggers here, yet the empty attribute is not left as it was: it gets a
    // complete document with an empty list.
    none.written();
    EXPECT_EQ(none.element.attribute("Triggers"),
              "<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<ArrayOfInputTrigger xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" />");
}

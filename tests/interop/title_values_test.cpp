// A vendor title's field values in its Input element's XML attribute: the
// XAML form (Type 9 and 11) and the item list, read in document order and
// written back only where a field changed since the import.
#include "interop/title_values.h"

#include "model/title_state.h"
#include "qstring_print.h"
#include "xml_fixtures.h"

#include <gtest/gtest.h>

using namespace kvn;
using namespace kvn::vmixio;

namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

// The attribute is set on the parsed node instead of being written into its markup. That way the
// text needs no escaping, and its line breaks are not turned into spaces, as an XML parser does
// with attribute values.
XNode withXml(const QString& xml) {
    XNode e = parsedXml("<Input />");
    e.setAttribute("XML", xml);
    return e;
}

// Takes pairs in order rather than a map, so the fields keep the order given and a name may occur
// twice.
TitleState fields(std::initializer_list<std::pair<const char*, const char*>> values) {
    TitleState t;
    for (const auto& [n, v] : values) t.fields.push_back(TitleField{.name = n, .value = v});
    return t;
}

// Hidden has an empty Name next to its x:Name, and Sub stands one level deeper in a Grid. Together
// they test which attribute names an element and whether nested elements are reached.
const QString kXaml = "<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<Canvas xmlns:x=\"x\">\r\n"
                      "  <TextBlock x:Name=\"Headline\" Text=\"Hello\" />\r\n  <Image x:Name=\"Logo\" Source=\"logo.png\" />\r\n"
                      "  <TextBlock Name=\"\" x:Name=\"Hidden\" Text=\"no\" />\r\n  <Grid>\r\n    <TextBlock Name=\"Sub\" Text=\"deep\" />\r\n"
                      "  </Grid>\r\n</Canvas>";
// The last child has a name but is no item, so it must not be read as a value and must still be
// there after writing.
const QString kItems = "<items><item name=\"Headline.Text\" version=\"2\"><value>One</value></item>"
                       "<item name=\"Logo.Source\" version=\"2\"><value>a.png</value></item><other name=\"x\" /></items>";

}  // namespace

TEST(TitleValues, BothFormsReadInDocumentOrder) {
    // The code chooses the form: 9 and 11 mean XAML, 9000 the item list. An item list read under
    // code 9 therefore gives nothing, and so does text that is not XML. Two items of the same name
    // are both returned, in order.
    struct Case { QString xml; int code; Pairs pairs; };
    const Case cases[] = {
        {kXaml, 9, {{"Headline", "Hello"}, {"Logo", "logo.png"}, {"Sub", "deep"}}},
        {kItems, 9000, {{"Headline.Text", "One"}, {"Logo.Source", "a.png"}}},
        {kItems, 9, {}},
        {"<items><item name=\"A\"><value>1</value></item><item name=\"A\"><value>2</value></item></items>", 9000, {{"A", "1"}, {"A", "2"}}},
        {"not xml", 9000, {}},
        {"", 11, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(titleValues(withXml(c.xml), c.code), c.pairs) << c.xml.toStdString() << " " << c.code;
}

TEST(TitleValues, WritingChangesOnlyFieldsChangedSinceTheImport) {
    // The field values as they were at the import. A field counts as changed when it differs from
    // this record, not when it differs from the file.
    const Json recorded = {{"Headline.Text", "One"}, {"Logo.Source", "a.png"}};
    XNode e = withXml(kItems);
    putTitleValues(e, 9000, fields({{"Headline.Text", "One"}, {"Logo.Source", "a.png"}}), &recorded);
    EXPECT_EQ(e.attribute("XML"), kItems) << "untouched";
    // Only the headline differs from the record and replaces One with Two. New has no item and
    // gets one at the end; Empty has no item either, but without a value none is made for it.
    putTitleValues(e, 9000, fields({{"headline.text", "Two"}, {"Logo.Source", "a.png"}, {"New", "x"}, {"Empty", ""}}), &recorded);
    EXPECT_EQ(e.attribute("XML"), "<items><item name=\"Headline.Text\" version=\"2\"><value>Two</value></item>"
                                  "<item name=\"Logo.Source\" version=\"2\"><value>a.png</value></item><other name=\"x\" />"
                                  "<item name=\"New\" version=\"2\"><value>x</value></item></items>")
        << "compact, the item matched ignoring case, a new item only for a value";

    // The file says "file", the import recorded "ours" and the field still says "ours". Comparing
    // with the file would overwrite it, although nobody changed the field.
    XNode same = withXml("<items><item name=\"A\"><value>file</value></item></items>");
    const Json asImported = {{"A", "ours"}};
    putTitleValues(same, 9000, fields({{"A", "ours"}}), &asImported);
    EXPECT_EQ(same.attribute("XML"), "<items><item name=\"A\"><value>file</value></item></items>") << "unchanged since the import";

    XNode twice = withXml("<items><item name=\"A\"><value>1</value></item><item name=\"a\"><value>2</value></item></items>");
    // Without a record every field counts as changed, so 3 is written whatever the file holds.
    putTitleValues(twice, 9000, fields({{"A", "3"}}), nullptr);
    EXPECT_EQ(twice.attribute("XML"), "<items><item name=\"A\"><value>1</value></item><item name=\"a\"><value>3</value></item></items>")
        << "of two items with one name, the last";

    XNode broken = withXml("not xml");
    // Broken XAML cannot be rebuilt from field values, so it is left alone. An item list can, so
    // under code 9000 below the unreadable text is replaced by a new list holding the one field
    // that has a value.
    putTitleValues(broken, 11, fields({{"A", "1"}}), nullptr);
    EXPECT_EQ(broken.attribute("XML"), "not xml");
    putTitleValues(broken, 9000, fields({{"A", "1"}, {"B", ""}}), nullptr);
    EXPECT_EQ(broken.attribute("XML"), "<items><item name=\"A\" version=\"2\"><value>1</value></item></items>");
}

TEST(TitleValues, XamlChangesOnlyTextAttributes) {
    XNode e = withXml(kXaml);
    // HEADLINE finds its element ignoring case. The ampersand is escaped once, for the XAML text
    // held in the attribute.
    putTitleValues(e, 9, fields({{"HEADLINE", "Hi & bye"}, {"Logo", "other.png"}, {"Hidden", "yes"}}), nullptr);
    const QString written = e.attribute("XML");
    EXPECT_FALSE(written.startsWith("<?xml")) << "no declaration line";
    EXPECT_TRUE(written.contains("<TextBlock x:Name=\"Headline\" Text=\"Hi &amp; bye\" />"));
    EXPECT_TRUE(written.contains("Source=\"logo.png\"")) << "pictures are not written in this form";
    EXPECT_TRUE(written.contains("x:Name=\"Hidden\" Text=\"no\"")) << "an empty Name names nothing";
}

TEST(TitleValues, CompactXmlEscapesAndKeepsEmptyForms) {
    XNode e = parsedXml("<a k=\"&quot;&lt;\"><b /><c></c><d>x\ny</d></a>");
    // The two empty forms stay distinct, so an untouched element keeps its spelling, and a line
    // feed in text is written as CRLF.
    EXPECT_EQ(compactXml(e), "<a k=\"&quot;&lt;\"><b /><c></c><d>x\r\ny</d></a>");
    const TitleField f{.name = "A", .value = "1"};
    const Json other = {{"B", "1"}};
    const Json number = {{"A", 1}};
    // With no record, no entry for the field or an entry that is not a string, there is nothing to
    // compare with, so the field counts as changed and gets written.
    EXPECT_TRUE(changedSinceImport(nullptr, f));
    EXPECT_TRUE(changedSinceImport(&other, f));
    EXPECT_TRUE(changedSinceImport(&number, f)) << "compared as a text value";
}

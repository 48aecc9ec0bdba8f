// The vendor's settings file read and edited as text: which entries are
// read, how values decode, and that edits touch only their value element.
#include "interop/user_config.h"

#include <gtest/gtest.h>

using namespace kvn::vmixio;

namespace {

// All three places are filled in one pass, so a percent sign in a value is left alone. The value
// goes in raw and must be a complete value element.
QString settingEntry(const QString& name, const QString& value, const QString& kind = "String") {
    return QStringLiteral("            <setting name=\"%1\" serializeAs=\"%2\">\r\n                %3\r\n            </setting>\r\n")
        .arg(name, kind, value);
}

}  // namespace

TEST(UserConfig, ReadsOnlyEntriesOfTheFixedForm) {
    const QString text = settingEntry("A", "<value>x&amp;lt;y\r\nz\rw</value>") + settingEntry("Empty1", "<value />") +
                         settingEntry("Empty2", "<value\r\n   />") + settingEntry("Empty3", "<value></value>") +
                         QStringLiteral("<setting serializeAs=\"String\" name=\"Swapped\"><value>1</value></setting>"
                                        "<setting name=\"Two\"  serializeAs=\"String\"><value>1</value></setting>"
                                        "<setting name=\"Extra\" serializeAs=\"String\" x=\"1\"><value>1</value></setting>") +
                         settingEntry("Dup", "<value>first</value>") + settingEntry("Dup", "<value>second</value>") +
                         settingEntry("List", "<value><ArrayOfString><string>a&#x41;</string><string /><string>&#65;&#X41;</string></ArrayOfString></value>", "Xml") +
                         settingEntry("NoItems", "<value><ArrayOfString /></value>", "Xml");
    // Swapped, Two and Extra are well-formed XML but differ from the fixed form in attribute
    // order, spacing or number of attributes, so they are skipped without an error.
    const SettingMap map = parseUserConfig(text);
    QStringList names;
    // The map iterates by name, which is why Dup comes before Empty1 here although it follows
    // Empty3 in the text.
    for (const auto& [name, s] : map) names << name;
    EXPECT_EQ(names, (QStringList{"A", "Dup", "Empty1", "Empty2", "Empty3", "List", "NoItems"}));
    // References are decoded once, so &amp;lt; becomes &lt; and not a bare less-than sign. CRLF
    // becomes a line feed, while a lone carriage return stays.
    EXPECT_EQ(settingValue(map, "A"), QStringLiteral("x&lt;y\nz\rw"));
    // A missing setting and an empty one both compare equal to an empty string here; whether a
    // setting exists has to be asked of the map.
    for (const char* e : {"Empty1", "Empty2", "Empty3", "Missing"}) EXPECT_EQ(settingValue(map, e), QString()) << e;
    EXPECT_EQ(settingValue(map, "Dup"), "second");
    // valueStart is an offset into the parsed text and points at the opening value tag, which is 7
    // characters long. It is only good for that same text.
    EXPECT_EQ(text.mid(map.at("Dup").valueStart, 7), "<value>");
    // For a repeated name the position must belong to the last entry too, or an edit would change
    // one entry while the value was read from another.
    EXPECT_GT(map.at("Dup").valueStart, text.indexOf("first"));
    // The hexadecimal form needs a small x, so &#X41; stays as it stands. A self-closing string is
    // an item with no text and is not dropped.
    EXPECT_EQ(map.at("List").strings, (QStringList{"aA", "", "A&#X41;"}));
    EXPECT_EQ(settingValue(map, "List"), "aA\n\nA&#X41;");
    EXPECT_TRUE(map.at("NoItems").strings.isEmpty());
}

TEST(UserConfig, DecodesReferences) {
    struct Row { const char* in; QString out; };
    // The number 4294967296 is 2 to the power of 32 and comes out as U+0000, what is left of it in
    // 32 bits. A lone surrogate such as D800 becomes U+FFFD, and 1F600 becomes a surrogate pair.
    // nbsp is an HTML name that XML does not predefine, so it stays.
    const Row rows[] = {
        {"&amp;lt;", "&lt;"}, {"&#x41;&#65;", "AA"}, {"&#X41;", "&#X41;"}, {"&#4294967296;", QString(QChar(0))},
        {"&quot;&apos;&gt;&nbsp;", "\"'>&nbsp;"}, {"&#;&#x;", "&#;&#x;"}, {"&#xD800;", QString(QChar(0xFFFD))},
        {"&#x1F600;", QString::fromUtf8("\xF0\x9F\x98\x80")},
    };
    for (const Row& r : rows) EXPECT_EQ(decodeXmlText(r.in), r.out) << r.in;
}

TEST(UserConfig, EditsReplaceOnlyTheirValueElements) {
    const QString text = QStringLiteral("<x><!-- kept -->\r\n") + settingEntry("A", "<value>1</value>") + settingEntry("Unknown", "<value>keep  me</value>") +
                         settingEntry("B", "<value />") + settingEntry("L", "<value><ArrayOfString /></value>", "Xml") + "</x>";
    const SettingMap map = parseUserConfig(text);
    const QString forward = applyValueEdits(text, {{map.at("A"), "one\ntwo<"}, {map.at("B"), ""}, {map.at("L"), "p\n"}});
    // Each edit has a position in the original text, and the first one makes the text longer. The
    // same edits in reverse order must give the same result, so callers need not sort them.
    const QString backward = applyValueEdits(text, {{map.at("L"), "p\n"}, {map.at("B"), ""}, {map.at("A"), "one\ntwo<"}});
    EXPECT_EQ(forward, backward);
    QString expected = text;
    // A line feed in the new value is written as CRLF and the less-than sign is escaped. B is set
    // to the empty value it already had, so its self-closing form stays and needs no replacement
    // here.
    expected.replace("<value>1</value>", "<value>one\r\ntwo&lt;</value>");
    // A list value is split at line feeds, so "p\n" gives the item p and an empty one after it.
    // The list is rebuilt with its namespaces and indentation instead of being patched.
    expected.replace("<value><ArrayOfString /></value>",
                     "<value>\r\n                    <ArrayOfString xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"
                     "                        <string>p</string>\r\n                        <string />\r\n"
                     "                    </ArrayOfString>\r\n                </value>");
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(parseUserConfig(forward).at("L").strings, (QStringList{"p", ""}));
}

TEST(UserConfig, UnclosedValuesAndTheTemplate) {
    // Many entries whose value is never closed: nothing is read, and quickly.
    const QString broken = QStringLiteral("<setting name=\"A\" serializeAs=\"String\"><value>x").repeated(20000);
    // If the search for a closing tag ran to the end of the text from each of the 20000 entries,
    // the time would grow with the square of their number.
    EXPECT_TRUE(parseUserConfig(broken).empty());

    const QString doc = templateText(userConfigTemplate);
    // The template has bare line feeds and no final line end, while the document that a fresh
    // export writes has CRLF.
    EXPECT_TRUE(doc.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<configuration>"));
    EXPECT_FALSE(doc.endsWith('\n'));
    const SettingMap map = parseUserConfig(doc);
    EXPECT_EQ(map.size(), 235u);
    int xml = 0;
    // The comparison adds 0 or 1, so this counts the list settings among the 235.
    for (const auto& [name, s] : map) xml += s.serializeAs == u"Xml";
    EXPECT_EQ(xml, 25);
    EXPECT_EQ(settingValue(map, "StoragePath"), "C:\\Users\\Public\\Documents\\vMixStorage");
    EXPECT_EQ(settingValue(map, "WebServerPort"), "8088");
    // The value is markup stored as escaped text, so after decoding it begins with a real tag.
    EXPECT_TRUE(settingValue(map, "EffectSettings").startsWith("<cmdFade.TransitionEffect>0</cmdFade.TransitionEffect>"));
    EXPECT_TRUE(map.at("RecentTitles").strings.isEmpty());
    // One empty item is not the same as no items. Joined to text both would be empty, so the lists
    // themselves are compared.
    EXPECT_EQ(map.at("RecentFiles").strings, QStringList{QString()});
}

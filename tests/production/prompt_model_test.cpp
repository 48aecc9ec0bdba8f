// The teleprompter record, scripts from files, the Markdown simplifier and
// the layout with its cache.
#include "prompt_fixture.h"

#include "production/presenter/prompt_layout.h"
#include "production/presenter/prompt_script.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace kvn::presenter {

namespace {

// Follows a script from its bytes on disk to the lines on screen: loadScript and simplifyMarkdown
// give the text, buildLayout breaks it into lines, paragraph spans and sections, and
// prompterLayout hands out a shared layout found by its key. The loader is tested on real files in
// a temporary folder. Results that depend on the installed fonts are compared with each other or
// with a bound, not with fixed pixel heights. The last tests go through the stored record of the
// fixture's prompter instead.
struct MarkdownCase {
    const char* markdown;
    const char* plain;
};

TEST(PromptScript, MarkdownBecomesPlainScript)
{
    // Underscores inside a word are not emphasis. Heading marks stay, because the layout finds its
    // sections by them. A fenced block loses its fences but keeps its content untouched, and a
    // rule leaves an empty text.
    const MarkdownCase cases[] = {
        {"Say **this** and __that__", "Say this and that"},
        {"an _italic_ word, a *star* word", "an italic word, a star word"},
        {"snake_case_name stays", "snake_case_name stays"},
        {"see [the site](http://x.y) now", "see the site now"},
        {"![a logo](logo.png)", "a logo"},
        {"> quoted text", "quoted text"},
        {"  - item one", "  \u2022 item one"},
        {"+ plus item", "\u2022 plus item"},
        {"1. numbered stays", "1. numbered stays"},
        {"---", ""},
        {" *** ", ""},
        {"use `code` here", "use code here"},
        {"## Heading **two**", "## Heading two"},
        {"```\n**kept** _as is_\n```\nafter", "**kept** _as is_\nafter"},
        {"a\n\nb", "a\n\nb"},
    };
    for (const MarkdownCase& c : cases)
        EXPECT_EQ(simplifyMarkdown(QString::fromUtf8(c.markdown)), QString::fromUtf8(c.plain)) << c.markdown;
}

class PromptScriptFiles : public ::testing::Test {
protected:
    std::string write(const char* name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        // An ASSERT cannot be used here, as it returns without a value and this method gives back
        // a string.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The path is built before the file object goes; leaving the method then closes the file,
        // so its bytes are on disk when the caller loads it.
        return file.fileName().toStdString();
    }
    std::string load(const std::string& path, QString* text = nullptr)
    {
        QString read;
        std::string error;
        const bool ok = loadScript(path, read, &error);
        if (text)
            *text = read;
        // Success and error text have to agree: a failure without a text, or a text after success,
        // fails the test.
        EXPECT_EQ(ok, error.empty()) << path;
        return ok ? "" : error;
    }
    QTemporaryDir dir;
};

TEST_F(PromptScriptFiles, EncodingLineEndsAndSuffix)
{
    QString text;
    // The byte order mark is dropped, and both CR LF and a lone CR become one line feed. A .txt
    // file keeps its asterisks.
    EXPECT_EQ(load(write("a.txt", "\xEF\xBB\xBFone\r\ntwo\rthree **x**"), &text), "");
    EXPECT_EQ(text, QString("one\ntwo\nthree **x**"));
    // The suffix alone decides on simplifying, whatever its case. In the next loop .mdx only
    // begins like .md, so its text stays as written.
    for (const char* name : {"b.md", "c.MD", "d.Markdown"}) {
        EXPECT_EQ(load(write(name, "# Top\r\n**bold**"), &text), "");
        EXPECT_EQ(text, QString("# Top\nbold")) << name;
    }
    for (const char* name : {"e.mdx", "f.txt"}) {
        EXPECT_EQ(load(write(name, "**bold**"), &text), "");
        EXPECT_EQ(text, QString("**bold**")) << name;
    }
}

TEST_F(PromptScriptFiles, SizeLimitAndFilesThatAreNotScripts)
{
    QString text;
    // The limit is inclusive: a file of exactly that size is loaded whole, one byte more is
    // refused.
    EXPECT_EQ(load(write("exact.txt", QByteArray(kMaxScriptBytes, 'a')), &text), "");
    EXPECT_EQ(text.size(), kMaxScriptBytes);
    EXPECT_EQ(load(write("over.txt", QByteArray(kMaxScriptBytes + 1, 'a'))), "The file is too large for a script");

    const std::string fifo = dir.filePath("pipe").toStdString();
    // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends, so a
    // loader that simply opened and read either one would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.path().toStdString();
    for (const std::string& path : {std::string("/dev/zero"), fifo, folder, folder + "/missing.txt", std::string()})
        EXPECT_EQ(load(path), "Unable to open " + path);
    // On failure the caller's text is left alone, and the error pointer may be left out.
    QString untouched = "kept";
    EXPECT_FALSE(loadScript("/dev/zero", untouched));  // no error text asked for
    EXPECT_EQ(untouched, "kept");
}

// The other fields keep their defaults. That includes the end marker, which adds its lines behind
// the script.
PrompterParams script(const std::string& text)
{
    PrompterParams p;
    p.text = text;
    return p;
}

const QSize k1080(1920, 1080);

TEST(PromptLayout, LinesKindsAndSections)
{
    // Even an empty text is one blank paragraph, and the end marker adds two more lines. "END"
    // belongs to no paragraph, hence -1, and maxLine is the last index, not the count.
    const auto empty = buildLayout(script(""), k1080);
    ASSERT_EQ(empty->lines.size(), 3u);
    EXPECT_EQ(empty->lines[0].kind, ParagraphKind::Blank);
    EXPECT_EQ(empty->lines[0].paragraph, 0);
    EXPECT_EQ(empty->lines[2].text, "END");
    EXPECT_EQ(empty->lines[2].paragraph, -1);
    EXPECT_EQ(empty->maxLine, 2);

    PrompterParams p = script("###\n   \nbody  \n## Next one");
    p.endMarker = false;
    const auto l = buildLayout(p, k1080);
    ASSERT_EQ(l->lines.size(), 4u);
    EXPECT_EQ(l->lines[0].kind, ParagraphKind::Heading);
    EXPECT_EQ(l->lines[0].text, "");
    EXPECT_EQ(l->lines[1].kind, ParagraphKind::Blank);
    EXPECT_EQ(l->lines[2].text, "body");
    EXPECT_EQ(l->sectionStarts, (std::vector<int>{0, 3}));
    EXPECT_EQ(l->sectionNames, (std::vector<QString>{"", "Next one"}));
    EXPECT_EQ(l->maxLine, 3);

    p.uppercase = true;
    EXPECT_EQ(buildLayout(p, k1080)->sectionNames[1], "NEXT ONE");
}

TEST(PromptLayout, WrappingAndParagraphSpans)
{
    // The first paragraph is one word too wide for the column; the second ends in a run of spaces
    // that must not reach a line's end.
    const auto l = buildLayout(script(std::string(300, 'w') + "\n" + "short words " + std::string(40, ' ')), k1080);
    const auto& spans = l->paragraphs;
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_GT(spans[0].count, 1);  // one word wider than the column is broken inside
    // The spans join without a gap: the second begins at the line where the first stops.
    EXPECT_EQ(spans[1].first, spans[0].count);
    for (const PLine& line : l->lines)
        EXPECT_FALSE(line.text.endsWith(' ')) << line.text.toStdString();
    // Each margin is a tenth of the 1920 pixels, which leaves 1536 for the text.
    EXPECT_EQ(l->margin, 192);
    EXPECT_EQ(l->textWidth, 1920 - 2 * 192);
}

TEST(PromptLayout, PresetSizesAreClampedWhereFontsAreMade)
{
    PrompterParams huge = script("x");
    // The record may hold any size. The limit is applied when the font is made, so 1e6 gives the
    // same line height as the largest allowed size, and -5 the same as the smallest.
    huge.size = 1e6;
    PrompterParams largest = script("x");
    largest.size = kMaxFontSize;
    EXPECT_DOUBLE_EQ(buildLayout(huge, k1080)->lineHeight, buildLayout(largest, k1080)->lineHeight);
    huge.size = -5;
    largest.size = kMinFontSize;
    EXPECT_DOUBLE_EQ(buildLayout(huge, k1080)->lineHeight, buildLayout(largest, k1080)->lineHeight);
    // A separate lower bound for the pixel size: 1.2 becomes 4.
    EXPECT_EQ(prompterFont(huge, 1.2, false).pixelSize(), 4);
    huge.font.clear();
    // An empty font name falls back to Arial. family() gives the name asked for, so this holds
    // even where that font is not installed.
    EXPECT_EQ(prompterFont(huge, 20, true).family(), "Arial");
    EXPECT_EQ(prompterFont(huge, 20, true).weight(), QFont::Bold);
}

TEST(PromptLayout, TheCacheFollowsTheKey)
{
    // The number keeps this text apart from the scripts of other tests, which share the cache.
    PrompterParams p = script("cache me " + std::to_string(std::rand()));
    const auto first = prompterLayout(p, k1080);
    // Colour, alignment and marker position do not affect how lines break, so they are not part of
    // the key and the very same layout object comes back.
    p.textColour = "#FF0000";
    p.align = "Center";
    p.markerPos = 50;
    EXPECT_EQ(prompterLayout(p, k1080), first);
    // Each change is made to a fresh copy of p, so one setting at a time has to give a new key. A
    // setting that affects the layout but not the key would bring back an outdated layout.
    for (const auto& change : std::vector<std::function<void(PrompterParams&)>>{
             [](PrompterParams& q) { q.size = 60; }, [](PrompterParams& q) { q.bold = false; },
             [](PrompterParams& q) { q.uppercase = true; }, [](PrompterParams& q) { q.endMarker = false; },
             [](PrompterParams& q) { q.margin = 20; }, [](PrompterParams& q) { q.lineSpacing = 2; },
             [](PrompterParams& q) { q.font = "Serif"; }, [](PrompterParams& q) { q.text += "!"; }}) {
        PrompterParams q = p;
        change(q);
        EXPECT_NE(prompterLayout(q, k1080)->key, first->key);
    }
    EXPECT_NE(prompterLayout(p, QSize(1280, 720))->key, first->key);
}

TEST_F(PromptTest, RecordReadingAndEditing)
{
    // A field of the wrong type does not spoil the reading: the size falls back to 72 while the
    // speed beside it is kept. A value that is not an object gives the defaults.
    const PrompterParams wrong = readPrompterParams(Json::parse(R"({"size": "big", "bold": 1, "speed": 30})"));
    EXPECT_EQ(wrong.size, 72);
    EXPECT_TRUE(wrong.bold);
    EXPECT_EQ(wrong.speed, 30);
    EXPECT_EQ(readPrompterParams(Json("text")).font, "Arial");
    // The number of fields written. A new field in the record changes it.
    EXPECT_EQ(prompterParamsJson(PrompterParams{}).size(), 25u);

    // A key the record does not know. Editing has to write into the stored object instead of
    // replacing it, or this key would be lost.
    store.state.inputs[1].source.params->edit()["own"] = 5;
    prompters.editPrompter("tp", [](PrompterParams& p) { p.size = 90; }, true);
    EXPECT_EQ(store.state.inputs[1].source.params->get()["own"], 5);
    EXPECT_EQ(params().size, 90);
    // The edit fails after it has set 10. The exception reaches the caller and the stored size
    // stays 90, so a half-made change is not kept.
    EXPECT_THROW(prompters.editPrompter("tp",
                                        [](PrompterParams& p) {
                                            p.size = 10;
                                            throw ApiError("no");
                                        },
                                        true),
                 ApiError);
    EXPECT_EQ(params().size, 90);
    const auto sections = prompters.layoutFor("tp")->sectionNames;
    EXPECT_EQ(sections, (std::vector<QString>{"Welcome", "Headlines", "Speed", "Close"}));
}

TEST_F(PromptTest, AWordLongerThanALineWrapsAndLosesNothing)
{
    // Broken every 256 characters for the layout (which would otherwise
    // take time growing with its square); the lines shown hold it whole.
    const std::string word(5000, 'w');
    // In pieces of 256, the word makes 19 full ones and a rest of 136 characters.
    edit([&](PrompterParams& p) { p.text = "before " + word + " after"; });
    const auto layout = prompters.layoutFor("tp");
    QString joined;
    // Paragraph 0 is the whole script here; the filter leaves out the end marker's lines.
    for (const PLine& line : layout->lines)
        if (line.paragraph == 0)
            joined += line.text;
    EXPECT_GT(layout->paragraphs[0].count, 2);
    // Where the lines wrap depends on the font, so spaces are taken out before comparing. remove()
    // changes joined itself, and the check below searches what is left for a zero-width space,
    // which must not show up in a line.
    EXPECT_EQ(joined.remove(u' ').toStdString(), "before" + word + "after");
    EXPECT_FALSE(joined.contains(QChar(0x200B)));
}

}  // namespace

}  // namespace kvn::presenter

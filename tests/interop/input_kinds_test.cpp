// Which of our input types a vendor Input element stands for, by its Type
// code and by the fallbacks, and the vendor's form of the paths we write.
#include "interop/input_kinds.h"

#include "interop/media_search.h"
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

// Takes the attributes as XML text. EXPECT is used because the stopping ASSERT macros cannot be
// used in a function that returns a value.
XNode inputElement(const QString& attributes) {
    XNode e;
    EXPECT_TRUE(parseXml("<Input " + attributes + " />", e));
    return e;
}

}  // namespace

// A known Type decides first, and the path's ending or another attribute only refines it. Only for
// a type that says nothing do the attributes and then the text have to give the kind.
TEST(InputKinds, TheTypeTableAndItsFallbacks) {
    struct Case { const char* attributes; const char* text; const char* type; bool known; };
    // Endings and URL schemes are matched without regard to case. With type 99, AudioPath alone
    // means an audio input, but together with a.wav it is an audio file. A type that is no number
    // counts as 0, so a.png becomes a Video there and not an Image.
    const Case cases[] = {
        {"Type=\"0\"", "C:\\a\\song.MP3", "AudioFile", true},
        {"Type=\"16\"", "C:\\a\\clip.mov", "Video", true},
        {"", "C:\\a\\clip.mov", "Video", true},  // no Type reads as 0
        {"Type=\"3\"", "deck.PDF", "PDF", true},
        {"Type=\"3\"", "deck.pptx", "PowerPoint", true},
        {"Type=\"5\" CapturePath=\"@device:Blackmagic ultrastudio mini\"", "", "DeckLink", true},
        {"Type=\"5\" CapturePath=\"USB Camera\"", "", "Camera", true},
        {"Type=\"12\" ColourBars=\"TRUE\"", "", "ColourBars", true},
        {"Type=\"12\"", "", "Colour", true},
        {"Type=\"11\"", "", "Title", true},
        {"Type=\"1000\"", "", "TestSignal", true},
        {"Type=\"3001\"", "", "Replay", true},
        {"Type=\"7000\"", "", "Stream", true},
        {"Type=\"8000\"", "", "Clock", true},
        {"Type=\"99\" Videos=\"\"", "", "List", true},
        {"Type=\"22\" Colour=\"-1\"", "", "Colour", true},
        {"Type=\"99\" AudioPath=\"x\"", "", "AudioInput", true},
        {"Type=\"99\" AudioPath=\"x\"", "a.wav", "AudioFile", true},
        {"Type=\"99\"", "", "Blank", false},
        {"Type=\"99\"", "C:\\p\\still.heic", "Image", true},
        {"Type=\"99\"", "C:\\t\\lower.gtzip", "Title", true},
        {"Type=\"99\"", "HTTPS://example.org/", "Browser", true},
        {"Type=\"99\"", "rtmp://host/live", "Stream", true},
        {"Type=\"99\"", "C:\\x\\unknown.xyz", "Blank", false},
        {"Type=\"abc\"", "C:\\x\\a.png", "Video", true},  // no number reads as 0
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a kindOfElement that forgets to set the
        // flag in some branch fails the row.
        bool known = !c.known;
        EXPECT_EQ(kindOfElement(inputElement(c.attributes), c.text, known), c.type) << c.attributes << " " << c.text;
        EXPECT_EQ(known, c.known) << c.attributes << " " << c.text;
    }
}

// Our paths are written with backslashes and URLs keep their slashes. The original vendor path is
// preferred wherever the stored entry still applies.
TEST(InputKinds, VendorPathsAndText) {
    EXPECT_EQ(vendorPath("/media/a.mp4"), "\\media\\a.mp4");
    EXPECT_EQ(vendorPath("http://h/a/b"), "http://h/a/b");
    // The entry remembers the vendor's path beside the file it was resolved to. The vendor's path
    // is given back only while the input still points at that file; for another file, without an
    // entry or without a resolved path, ours is converted.
    const Json entry = {{"path", "C:\\Media\\A.mp4"}, {"resolved", "/home/me/show/A.mp4"}};
    EXPECT_EQ(vendorPathOf(&entry, "/home/me/show/A.mp4"), "C:\\Media\\A.mp4");
    EXPECT_EQ(vendorPathOf(&entry, "/home/me/other.mp4"), "\\home\\me\\other.mp4");
    EXPECT_EQ(vendorPathOf(nullptr, "/x/y"), "\\x\\y");
    const Json noResolved = {{"path", "C:\\a"}};
    EXPECT_EQ(vendorPathOf(&noResolved, "/a"), "\\a");

    XNode e;
    ASSERT_TRUE(parseXml("<Input Type=\"0\"><Old /></Input>", e));
    // Setting a different text also removes the child elements, so Old is gone afterwards.
    setTextIfChanged(e, "C:\\a.mp4");
    EXPECT_EQ(compactXml(e), "<Input Type=\"0\">C:\\a.mp4</Input>");
    XNode empty;
    ASSERT_TRUE(parseXml("<Input />", empty));
    // The text is equal here, yet the element still changes form. Code that returned early on
    // equal text would leave the self-closing tag.
    setTextIfChanged(empty, "");
    EXPECT_FALSE(empty.selfClosing) << "an empty text is written with both tags";
}

namespace {

// A temporary folder that stands for the user's disk. It is deleted with the object, so paths
// taken from it hold only as long as the Media does.
struct Media {
    QTemporaryDir dir;
    QString at(const QString& rel) const { return dir.path() + "/" + rel; }
    // Creates the parent folders as well. A failing ASSERT leaves only this function and the
    // calling test runs on, so a later failure in that test may have its cause here.
    void touch(const QString& rel, const QByteArray& bytes = {}) const {
        QDir().mkpath(QFileInfo(at(rel)).absolutePath());
        QFile f(at(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// Reads an element into a new input of the kind its Type says.
InputState readElement(const XNode& e, KindCtx& ctx) {
    InputState input;
    bool known = false;
    // The type has to be set before readKind, which is given the input with its kind already
    // decided. The known flag is of no interest here.
    input.type = kindOfElement(e, e.text, known);
    readKind(e, input, ctx);
    return input;
}

// The callbacks capture search and report by reference, and the context also keeps pointers to
// report and entry. All three have to outlive the returned context.
KindCtx searchingCtx(MediaSearch& search, Report& report, Json& entry) {
    KindCtx ctx;
    ctx.resolveFile = [&](const QString& p) { return resolveMediaPath(p, search, report); };
    ctx.resolveFolder = [&](const QString& p) { return resolveMediaFolder(p, search, report); };
    ctx.report = &report;
    ctx.storedEntry = &entry;
    return ctx;
}

}  // namespace

TEST(InputKinds, MediaFilesAndSlidesBothWays) {
    Media m;
    m.touch("show/a.mp4");
    MediaSearch search(m.at("show"));
    Report report;
    Json entry = Json::object();
    // Reading fills entry through this context, and the later writeKind calls take the same entry
    // to get back to the vendor's path.
    KindCtx ctx = searchingCtx(search, report, entry);

    XNode video = inputElement("Type=\"0\" VideoInterlaced=\"True\"");
    video.setText("C:\\media\\a.mp4");
    InputState input = readElement(video, ctx);
    // The folder C:\media does not exist here. The file is found in the show folder by its name,
    // and both paths are remembered.
    EXPECT_EQ(input.source.path, m.at("show/a.mp4").toStdString());
    EXPECT_EQ(input.source.interlaced, true);
    EXPECT_EQ(entry, (Json{{"path", "C:\\media\\a.mp4"}, {"resolved", m.at("show/a.mp4").toStdString()}}));
    XNode back = video;
    writeKind(back, input, &entry);
    EXPECT_EQ(compactXml(back), compactXml(video)) << "the vendor's path stays";
    // The new path is not the one the entry was resolved to, so the entry no longer applies and
    // the path is converted to backslashes.
    input.source.path = "/clips/b.mov";
    input.source.interlaced = false;
    writeKind(back, input, &entry);
    EXPECT_EQ(back.text, "\\clips\\b.mov");
    EXPECT_EQ(back.attribute("VideoInterlaced"), "False");
    XNode noFlag = inputElement("Type=\"0\"");
    // With no entry and no VideoInterlaced attribute, the false flag is not written, so an element
    // that never mentioned it stays without it.
    writeKind(noFlag, input, nullptr);
    EXPECT_FALSE(noFlag.hasAttribute("VideoInterlaced")) << "never added";

    // A Photos folder that is found nowhere is missing and kept.
    XNode photos = inputElement("Type=\"2\" PictureEffect=\"77\" PictureDuration=\"750\"");
    photos.setText("C:\\Pictures\\Trip");
    // A separate entry keeps the photo folder's paths apart from those of the video above. The
    // context points at it from the next line on.
    Json photosEntry = Json::object();
    ctx.storedEntry = &photosEntry;
    InputState slides = readElement(photos, ctx);
    EXPECT_EQ(slides.source.path, "C:\\Pictures\\Trip");
    EXPECT_EQ(report.missing, QStringList{"C:\\Pictures\\Trip"});
    ASSERT_TRUE(slides.source.params);
    // Effect 77 is unknown and falls back to Fade, while the duration is taken over as a number.
    // Writing then replaces 77 with 0, so the unknown effect is lost here.
    EXPECT_EQ(slides.source.params->get(), (Json{{"slideEffect", "Fade"}, {"slideEffectMs", 750.0}}));
    writeKind(photos, slides, &photosEntry);
    EXPECT_EQ(photos.attribute("PictureEffect"), "0") << "the unknown effect becomes Fade's number";
    EXPECT_EQ(photos.attribute("PictureDuration"), "750");
    // The params are filled in before the read, to show that an element without slide attributes
    // does not replace them with defaults.
    InputState kept;
    kept.type = "Photos";
    kept.source.params = JsonValue(Json{{"x", 1}});
    readKind(inputElement("Type=\"2\""), kept, ctx);
    EXPECT_EQ(kept.source.params->get(), (Json{{"x", 1}})) << "no slide attributes leave the params";
}

TEST(InputKinds, TitlesVirtualSetsSequencesAndReplays) {
    Media m;
    // No resolver is set in this context, and the title's path is expected back exactly as it
    // stands in the element.
    KindCtx ctx;
    Json entry = Json::object();
    ctx.storedEntry = &entry;
    // Stands in for reading a title file. Only the one path gives a field, so finding
    // Headline.Text below also shows that the text was handed over unchanged.
    ctx.titleState = [](const std::string& file) {
        TitleState s;
        if (file == "C:\\t\\Lower.xaml") s.fields = {{.name = "Headline.Text", .value = "Hi"}};
        return s;
    };
    XNode title = inputElement("Type=\"9\"");
    title.setText("C:\\t\\Lower.xaml");
    InputState t = readElement(title, ctx);
    ASSERT_TRUE(t.gt);
    EXPECT_EQ(t.gt->templateId, "C:\\t\\Lower.xaml");
    // The field values the file came with are kept in the entry, apart from the input's own state.
    EXPECT_EQ(entry.at("title"), (Json{{"Headline.Text", "Hi"}}));
    XNode builtIn = inputElement("Type=\"9000\"");
    InputState score;
    score.type = "Title";
    score.gt = TitleState{.templateId = "score-1"};
    // The last argument turns a template ID into the name of a built-in title, and the vendor's
    // folder and ending are put around it. Without a title state there is no name, so the text
    // becomes empty.
    writeKind(builtIn, score, nullptr, [](const std::string&) { return std::string("Scoreboard Classic"); });
    EXPECT_EQ(builtIn.text, "C:\\Program Files (x86)\\vMix\\titles\\GT ScoreBoard\\Scoreboard Classic.gtzip");
    score.gt.reset();
    writeKind(builtIn, score, nullptr);
    EXPECT_EQ(compactXml(builtIn), "<Input Type=\"9000\"></Input>") << "no title file: both tags";

    XNode set = inputElement("Type=\"15\"");
    set.setText("C:\\Program Files (x86)\\vMix\\virtualsets\\NewsRoom");
    InputState vs = readElement(set, ctx);
    // Only the last folder name is kept for a virtual set. Writing puts the changed name behind
    // the vendor's folder again.
    EXPECT_EQ(vs.source.virtualSet, "NewsRoom");
    vs.source.virtualSet = "Studio2";
    writeKind(set, vs, nullptr);
    EXPECT_EQ(set.text, "C:\\Program Files (x86)\\vMix\\virtualsets\\Studio2");

    // Image sequences: "||" is no file, and comes back as one separator.
    m.touch("seq/1.png");
    m.touch("seq/2.png");
    m.touch("seq/3.png");
    MediaSearch search(m.at("seq"));
    Report report;
    KindCtx seqCtx = searchingCtx(search, report, entry);
    // The element's text is the first file and the attribute holds the rest, so 2.png and 3.png
    // together with 1.png make three. The input's path becomes the folder they were found in.
    XNode seq = inputElement("Type=\"21\" AdditionalFiles=\"C:\\s\\2.png||C:\\s\\3.png\"");
    seq.setText("C:\\s\\1.png");
    InputState images = readElement(seq, seqCtx);
    ASSERT_TRUE(images.source.files);
    EXPECT_EQ(images.source.files->size(), 3u);
    EXPECT_EQ(images.source.path, m.at("seq").toStdString());
    // The files now point into the temporary folder, so the entry has to supply all three vendor
    // paths, the one in the text and those in the attribute.
    writeKind(seq, images, &entry);
    EXPECT_EQ(seq.attribute("AdditionalFiles"), "C:\\s\\2.png|C:\\s\\3.png");
    EXPECT_EQ(seq.text, "C:\\s\\1.png");

    // Replays: replay2.xml of the found folder; a later replay gets the defaults.
    QByteArray replayXml = "<replay><audioSource>100</audioSource><masterAudioChannels>24</masterAudioChannels>"
                           "<inTransition>Wipe</inTransition><liveMode>true</liveMode>"
                           "<video><width>1280</width><height>720</height><interval>200000</interval></video>";
    // Ten cameras are two more than are read, so the list has to end at cam8. There is also no
    // outTransition in the file, which is why that one is expected to be Fade.
    for (int i = 1; i <= 10; ++i) replayXml += "<stream><cameraPath>cam" + QByteArray::number(i) + "</cameraPath></stream>";
    replayXml += "</replay>";
    m.touch("show/Replays/replay2.xml", replayXml);
    MediaSearch showSearch(m.at("show"));
    KindCtx replayCtx = searchingCtx(showSearch, report, entry);
    XNode first = inputElement("Type=\"3000\"");
    // This folder does not exist either. It is found by its name below the show folder, and
    // replay2.xml is then read from there.
    first.setText("D:\\Replays");
    InputState replay = readElement(first, replayCtx);
    ASSERT_TRUE(replay.source.replay);
    const ReplaySource& r = *replay.source.replay;
    EXPECT_EQ(r.folder, m.at("show/Replays").toStdString());
    EXPECT_EQ(r.audioSource, "Master");
    EXPECT_EQ(r.audioChannels, "CD");
    EXPECT_EQ(r.inTransition.effect, "Wipe");
    EXPECT_EQ(r.outTransition.effect, "Fade");
    EXPECT_TRUE(r.live);
    EXPECT_EQ(r.size, "1280x720");
    // The interval is the time of one frame: 200000 steps of 100 ns are 20 ms, which gives 50
    // frames a second.
    EXPECT_EQ(r.frameRate, "PAL 50p");
    // Stops the test if the count is wrong, because the next line reads the eighth camera
    // directly.
    ASSERT_EQ(r.cameras.size(), 8u);
    EXPECT_EQ(r.cameras[7], "cam8");
    XNode back = first;
    writeKind(back, replay, &entry);
    EXPECT_EQ(back.text, "D:\\Replays");
    XNode later = inputElement("Type=\"3001\"");
    InputState second = readElement(later, replayCtx);
    ASSERT_TRUE(second.source.replay);
    // Eight places that hold no camera, not an empty list, so code that goes by position finds the
    // same count as in a replay with a file.
    EXPECT_EQ(second.source.replay->cameras, std::vector<std::optional<std::string>>(8));
    writeKind(later, second, nullptr);
    // Unlike the title above, a replay without a folder is not touched at all, so the self-closing
    // form stays.
    EXPECT_EQ(compactXml(later), "<Input Type=\"3001\" />");
}

// The editing timelines as an editor would read them back: a re-reader
// rebuilds the cuts, lengths and id graph of both documents, and xmllint
// checks them against subset document types.
#include "outputs/nle/timeline_export.h"
#include "outputs/nle/timeline_writers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <map>

using namespace kvn::nle;

namespace {

// A timeline written at `path`, its folder held as the export holds it.
template <typename Writer>
bool writeAt(Writer write, const EditPlan& plan, const QString& path, std::string& error)
{
    const kvn::HeldFile file = kvn::holdNow(path);
    // The writers work inside an already held folder, so a folder that cannot be held ends here
    // with the same wording the export uses.
    if (!file.folder) {
        error = "Unable to write " + path.toStdString();
        return false;
    }
    return write(plan, *file.folder, file.name, error);
}

// The tree is kept flat, with just the parent's name. That is enough to tell an mc-clip in the
// spine from one elsewhere, or a clip item's own "start" from others.
struct Element {
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    QString parent;
};

QString attr(const Element& e, const char* name) { return e.attributes.value(QString::fromLatin1(name)).toString(); }

// Every element in document order with its attributes and text.
std::vector<Element> readElements(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader reader(&file);
    std::vector<Element> out;
    // The open elements are held as indices into `out`, because a push_back may move the elements
    // and would leave pointers dangling.
    std::vector<std::size_t> open;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // The parent is looked up before the new element goes on the stack; the other way
            // round it would be its own parent.
            out.push_back({reader.name().toString(), reader.attributes(), {},
                           open.empty() ? QString() : out[open.back()].name});
            open.push_back(out.size() - 1);
        } else if (reader.isCharacters() && !reader.isWhitespace() && !open.empty()) {
            // Text is appended since the reader may deliver it in several pieces. Blank runs
            // between tags are skipped, so indentation does not end up in an element's text.
            out[open.back()].text += reader.text();
        } else if (reader.isEndElement()) {
            open.pop_back();
        }
    }
    // atEnd() also turns true on a parse error, so without this check a broken document would pass
    // for a short one.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return out;
}

// "n*num/den s" back to frames; fails the test when off the frame grid.
std::int64_t framesOf(const QString& time, const Rate& rate)
{
    // Zero is written without a denominator and would not match the pattern below.
    if (time == "0s")
        return 0;
    const QRegularExpressionMatch m = QRegularExpression("^(\\d+)/(\\d+)s$").match(time);
    EXPECT_TRUE(m.hasMatch()) << time.toStdString();
    const std::int64_t value = m.captured(1).toLongLong();
    EXPECT_EQ(m.captured(2).toLongLong(), rate.den) << time.toStdString();
    // At 29.97 a frame is 1001 units of 1/30000 s, so "300300/30000s" gives 300 frames. A
    // remainder would mean a time between two frames.
    EXPECT_EQ(value % rate.num, 0) << "on the frame grid: " << time.toStdString();
    return value / rate.num;
}

bool dtdValid(const QString& file, const char* dtd)
{
    QProcess lint;
    lint.start("xmllint", {"--noout", "--dtdvalid", QStringLiteral(KVN_TEST_DATA "/") + dtd, file});
    lint.waitForFinished(30000);
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    // An exit code says nothing after a crash, so the way the process ended is checked as well.
    return lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0;
}

TakeFile fileIn(const QString& folder, const std::string& name, bool video, bool audio, int channels,
                const std::string& label = {})
{
    // A video file's key is its name, as for a recorded input; sound files get an empty key and
    // are told apart by their label.
    return {name, (folder + "/" + QString::fromStdString(name) + (video ? ".mp4" : ".wav")).toStdString(),
            video ? name : std::string(), label, false, video, audio, channels};
}

class NleTimelines : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Blanks, "#", "%" and Cyrillic in the folder and the file names.
        folder = dir.path() + QString::fromUtf8("/Запись #1 100%");
        ASSERT_TRUE(QDir().mkpath(folder));
        auto t = std::make_shared<Take>();
        t->fps = 29.97;
        t->width = 640;
        t->height = 360;
        t->folder = folder.toStdString();
        t->name = "19 December 2026 - 02-00-00 PM";
        // These files are not created on disk. The writers take lengths from the plan below, so
        // the tests need no media.
        t->files = {fileIn(folder, "Cam A", true, true, 2), fileIn(folder, "Cam B", true, true, 2),
                    fileIn(folder, "Master", false, true, 2, "Master"),
                    fileIn(folder, "Cam A (WAV)", false, true, 1), fileIn(folder, "Cam B (WAV)", false, true, 6)};
        take = t;
        plan.take = take;
        plan.rate = rateFor(29.97);
        // The plan is filled in by hand and does not go through buildEditPlan. The lists of frame
        // counts run parallel to the lists of files, so an entry added to one needs its partner in
        // the other.
        plan.videoFiles = {t->files[0], t->files[1]};
        plan.audioFiles = {t->files[2], t->files[3], t->files[4]};
        plan.videoFrames = {250, 240};
        // Two of the sound files, 251 and 300 frames, outlast the 250-frame timeline, which lets
        // the Premiere test see them trimmed.
        plan.audioFrames = {251, 300, 250};
        plan.timelineLength = 250;
        // The cuts join without gaps from 0 to the timeline's length, and the first camera comes
        // back, so an angle is used by more than one cut.
        plan.cuts = {{0, 0, 100}, {1, 100, 180}, {0, 180, 250}};
    }

    QTemporaryDir dir;
    QString folder;
    std::shared_ptr<const Take> take;
    EditPlan plan;
};

}  // namespace

TEST(NleTime, RationalTimesAndFileUrls)
{
    EXPECT_EQ(fileUrl("/rec/a b#%.mp4"), "file:///rec/a%20b%23%25.mp4");
    EXPECT_EQ(fileUrl("rec/x.mp4"), QUrl::fromLocalFile(QDir::current().absoluteFilePath("rec/x.mp4")).toString())
        << "a relative folder becomes absolute";
    EXPECT_EQ(rationalTime(0, rateFor(29.97)), "0s");
    EXPECT_EQ(rationalTime(1, rateFor(29.97)), "1001/30000s");
    EXPECT_EQ(rationalTime(300, rateFor(29.97)), "300300/30000s");
    // The fraction is not reduced to "2s". framesOf relies on this, as it expects the rate's own
    // denominator.
    EXPECT_EQ(rationalTime(50, rateFor(25)), "50/25s");
}

TEST_F(NleTimelines, FcpxmlRebuildsTheEdit)
{
    const QString path = folder + "/t.fcpxml";
    std::string error;
    ASSERT_TRUE(writeAt(writeFcpxml, plan, path, error)) << error;
    EXPECT_TRUE(dtdValid(path, "fcpxml-subset.dtd"));
    const std::vector<Element> elements = readElements(path);

    // The ids are gathered in a pass of their own, so a reference may point forwards or backwards
    // in the document.
    QSet<QString> ids;
    for (const Element& e : elements) {
        const QString id = attr(e, "id");
        // attr() gives an empty string for a missing attribute; without the skip, the second
        // element lacking an id would count as a duplicate.
        if (id.isEmpty())
            continue;
        EXPECT_FALSE(ids.contains(id)) << "unique id " << id.toStdString();
        ids.insert(id);
    }
    QString lastAsset;
    std::vector<std::string> sources;
    std::vector<Cut> cuts;
    std::vector<QString> lanes;
    for (const Element& e : elements) {
        for (const char* attribute : {"ref", "format"})
            if (e.attributes.hasAttribute(QString::fromLatin1(attribute)))
                EXPECT_TRUE(ids.contains(attr(e, attribute))) << attribute << " resolves";
        if (e.name == "asset")
            lastAsset = attr(e, "id");
        if (e.name == "media-rep") {
            const QUrl url(attr(e, "src"));
            EXPECT_TRUE(attr(e, "src").startsWith("file:///")) << "three slashes";
            EXPECT_FALSE(attr(e, "src").startsWith("file:////"));
            sources.push_back(url.toLocalFile().toStdString());
        }
        if (e.name == "mc-clip" && e.parent == "spine") {
            const std::int64_t start = framesOf(attr(e, "start"), plan.rate);
            // Equal offset and start keep the cameras in step: a cut at frame 100 of the timeline
            // also plays the multicam from frame 100.
            EXPECT_EQ(framesOf(attr(e, "offset"), plan.rate), start);
            // The angle stays -1 until the mc-source that follows inside this clip supplies it.
            cuts.push_back({-1, start, start + framesOf(attr(e, "duration"), plan.rate)});
        }
        // Angle ids are one letter and a number counted from 1, so dropping the letter and
        // subtracting 1 gives the index used in Cut.
        if (e.name == "mc-source" && attr(e, "srcEnable") == "video")
            cuts.back().angle = attr(e, "angleID").mid(1).toInt() - 1;
        if (e.name == "mc-source" && attr(e, "srcEnable") == "audio")
            EXPECT_EQ(attr(e, "angleID"), "A1") << "the master bus sounds under every cut";
        if (e.name == "asset-clip" && e.parent == "mc-clip") {
            EXPECT_EQ(cuts.size(), 1u) << "connected sound only under the first cut";
            lanes.push_back(attr(e, "lane"));
        }
        if (e.name == "sequence")
            EXPECT_EQ(framesOf(attr(e, "duration"), plan.rate), 250);
    }
    EXPECT_EQ(cuts, plan.cuts);
    // The two WAV files are connected clips on lanes of their own below the picture. The master is
    // not among them, since it sounds through the multicam's angle A1.
    EXPECT_EQ(lanes, (std::vector<QString>{"-1", "-2"}));
    std::vector<std::string> expected;
    for (const TakeFile& f : take->files)
        expected.push_back(f.path);
    EXPECT_EQ(sources, expected) << "file URLs decode to the recorded paths";
    EXPECT_EQ(lastAsset, "r6");
    EXPECT_TRUE(ids.contains("r7")) << "the multicam follows the assets";
}

TEST_F(NleTimelines, PremiereRebuildsTheEdit)
{
    // With no separate sound files the edit has to fall back on the cameras' own sound, which the
    // counts at the end rely on.
    plan.audioFiles.clear();
    plan.audioFrames.clear();
    const QString path = folder + "/t (Premiere).xml";
    std::string error;
    ASSERT_TRUE(writeAt(writePremiereXml, plan, path, error)) << error;
    EXPECT_TRUE(dtdValid(path, "xmeml-subset.dtd"));
    const std::vector<Element> elements = readElements(path);

    QSet<QString> clipIds, fullFiles, fileRefs;
    std::vector<std::string> paths;
    struct Item {
        QString sequence;
        std::int64_t start = 0, end = 0, in = 0, out = 0;
        int track = 0;
    };
    std::vector<Item> items;
    QString sequence;
    // An index is used because telling a full file element from a reference takes a look at the
    // next element.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        if (e.name == "sequence")
            sequence = attr(e, "id");
        if (e.name == "timebase")
            EXPECT_EQ(e.text, "30");
        if (e.name == "ntsc")
            EXPECT_EQ(e.text, "TRUE");
        if (e.name == "clipitem") {
            EXPECT_FALSE(clipIds.contains(attr(e, "id"))) << "unique clip id";
            clipIds.insert(attr(e, "id"));
            // The item remembers the sequence it was met in, as the source sequence and the edit
            // both hold clip items. Its track stays 0 unless a trackindex follows, and 0 is read
            // below as picture.
            items.push_back({sequence});
        }
        if (e.parent == "clipitem") {
            Item& item = items.back();
            if (e.name == "start")
                item.start = e.text.toLongLong();
            if (e.name == "end")
                item.end = e.text.toLongLong();
            if (e.name == "in")
                item.in = e.text.toLongLong();
            if (e.name == "out")
                item.out = e.text.toLongLong();
            if (e.name == "file") {
                const QString id = attr(e, "id");
                // A file element written in full has children, so the next element names "file" as
                // its parent. A bare reference has none, and the bounds check covers one that ends
                // the document.
                const bool full = i + 1 < elements.size() && elements[i + 1].parent == "file";
                if (full) {
                    EXPECT_FALSE(fullFiles.contains(id)) << "a file is written in full once";
                    fullFiles.insert(id);
                } else {
                    fileRefs.insert(id);
                }
            }
        }
        // This stands outside the parent test above because trackindex need not be a direct child
        // of the clip item; it belongs to the item met last.
        if (e.name == "trackindex")
            items.back().track = e.text.toInt();
        if (e.name == "pathurl") {
            EXPECT_TRUE(e.text.startsWith("file://localhost/")) << e.text.toStdString();
            // The localhost host is taken out before decoding, so that toLocalFile gives back the
            // plain path for comparison.
            paths.push_back(QUrl(QString(e.text).replace("file://localhost/", "file:///")).toLocalFile().toStdString());
        }
    }
    // References are resolved after the loop, once the full set of written files is known.
    for (const QString& id : fileRefs)
        EXPECT_TRUE(fullFiles.contains(id)) << "reference resolves: " << id.toStdString();
    EXPECT_EQ(paths, (std::vector<std::string>{take->files[0].path, take->files[1].path}));
    std::vector<Cut> videoCuts;
    int editAudio = 0, sourceItems = 0;
    for (const Item& item : items) {
        // Source range and timeline range must be equally long, or the clip would imply a change
        // of speed.
        EXPECT_EQ(item.out - item.in, item.end - item.start);
        if (item.sequence == "sequence-edit" && item.track == 0)
            videoCuts.push_back({-1, item.start, item.end});
        editAudio += item.sequence == "sequence-edit" && item.track > 0;
        sourceItems += item.sequence == "sequence-source";
    }
    for (Cut& cut : videoCuts)
        cut.angle = -1;
    // The items read back carry no angle, so it is blanked in the expected cuts too and the
    // comparison covers the frame ranges.
    std::vector<Cut> expected = plan.cuts;
    for (Cut& cut : expected)
        cut.angle = -1;
    EXPECT_EQ(videoCuts, expected);
    // Three cuts times two channels give six sound items in the edit.
    EXPECT_EQ(editAudio, 6) << "two tracks of the cameras' own sound";
    // The source sequence holds the two cameras in full: two picture items and two sound items for
    // each camera.
    EXPECT_EQ(sourceItems, 2 + 4);
}

TEST_F(NleTimelines, PremiereSoundFilesTracks)
{
    const QString path = folder + "/s.xml";
    std::string error;
    ASSERT_TRUE(writeAt(writePremiereXml, plan, path, error)) << error;
    EXPECT_TRUE(dtdValid(path, "xmeml-subset.dtd"));
    // Master (2 tracks), the mono WAV (1), the six-channel WAV (2, channelcount 6).
    int editTracks = 0;
    QString sequence;
    bool sawSix = false;
    std::vector<std::int64_t> editEnds;
    const std::vector<Element> elements = readElements(path);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        if (e.name == "sequence")
            sequence = attr(e, "id");
        if (e.name == "trackindex" && sequence == "sequence-edit")
            ++editTracks;
        if (e.name == "end" && sequence == "sequence-edit" && e.parent == "clipitem")
            editEnds.push_back(e.text.toLongLong());
        // The six-channel file takes up just two tracks of the edit, yet its real channel count
        // has to survive in the document.
        sawSix |= e.name == "channelcount" && e.text == "6";
    }
    // Two tracks for the master, one for the mono WAV and two for the six-channel WAV. The
    // cameras' own sound must stay out, or its items would raise the count.
    EXPECT_EQ(editTracks, 5);
    EXPECT_TRUE(sawSix);
    // The first three ends are the picture cuts, followed by one sound item for each of the five
    // tracks.
    EXPECT_EQ(editEnds, (std::vector<std::int64_t>{100, 180, 250, 250, 250, 250, 250, 250}))
        << "sound longer than the timeline is cut to it";
}

TEST_F(NleTimelines, WriteFailuresKeepWhatWasThere)
{
    // The copy changes nothing but the folder, so the failure can come from nowhere else. Neither
    // timeline may be reported as written, and the folder must not be created on the way.
    Take missing = *take;
    missing.folder = folder.toStdString() + "/no such folder";
    std::string error;
    EXPECT_TRUE(writeTimelines(missing, error).empty());
    EXPECT_EQ(error, "Unable to write " + missing.folder + "/" + missing.name + " Multicam.fcpxml");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(missing.folder)));

    // A folder in the way of the Premiere file: the FCPXML is still written.
    const QString premiere = folder + "/" + QString::fromStdString(take->name) + " Multicam (Premiere).xml";
    // A directory with the target's name cannot be replaced by a file, which makes this one write
    // fail while the folder itself stays writable.
    ASSERT_TRUE(QDir().mkpath(premiere));
    // `error` still holds the message from the step before and is emptied so that the next check
    // sees a new one.
    error.clear();
    const std::vector<std::string> written = writeTimelines(*take, error);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(error, "Unable to write " + premiere.toStdString());
    const QString fcpxml = QString::fromStdString(written[0]);
    QFile file(fcpxml);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // These bytes are the reference for the check after the failed write.
    const QByteArray before = file.readAll();
    file.close();

    // A failed rewrite leaves the earlier file as it was.
    std::string failed;
    EditPlan broken = plan;
    // The target lies "below" the FCPXML, which is a plain file and no folder, so nothing can be
    // written there.
    EXPECT_FALSE(writeAt(writeFcpxml, broken, fcpxml + "/x", failed));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);

    Take silent = *take;
    // Only the master's sound is left, and a take without picture gives no timeline at all.
    silent.files = {take->files[2]};
    error.clear();
    EXPECT_TRUE(writeTimelines(silent, error).empty());
    EXPECT_EQ(error, kNoVideoRecordings);
}

/*
 * Writes an edit plan as one FCPXML document. The resources come first: a shared format, one asset
 * per file, and a multicam that lays each file on its own angle from time 0. The library then
 * holds the multicam as a clip and a project whose spine plays one multicam clip per cut. Elements
 * refer to each other by id, so the asset ids and angle ids must be built from the same file order
 * wherever they appear. The finished document goes out through saveThrough, with its result turned
 * into an error text.
 */
#include "outputs/nle/timeline_writers.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QIODevice>
#include <QUrl>
#include <QXmlStreamWriter>

namespace kvn::nle {

namespace {

QString fcpText(const std::string& text) { return QString::fromStdString(text); }

// The uid is the MD5 of the path in upper-case hex, so exporting the same take again gives each
// asset the same uid, and files with the same name in different folders stay apart.
QString pathUid(const std::string& path)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(QByteArray::fromStdString(path), QCryptographicHash::Md5).toHex().toUpper());
}

void writeAsset(QXmlStreamWriter& x, const QString& id, const TakeFile& file, std::int64_t frames, const Rate& rate)
{
    x.writeStartElement("asset");
    x.writeAttribute("id", id);
    x.writeAttribute("name", fcpText(file.name));
    x.writeAttribute("uid", pathUid(file.path));
    x.writeAttribute("start", "0s");
    x.writeAttribute("duration", rationalTime(frames, rate));
    if (file.video) {
        x.writeAttribute("hasVideo", "1");
        x.writeAttribute("format", "r1");
    }
    // A file without picture is declared as sound even if its audio flag is off, so no asset ends
    // up with neither kind.
    if (file.audio || !file.video) {
        x.writeAttribute("hasAudio", "1");
        x.writeAttribute("audioSources", "1");
        x.writeAttribute("audioChannels", QString::number(file.channels));
        x.writeAttribute("audioRate", "48000");
    }
    // Attributes written after writeEmptyElement still belong to that element, so kind and src
    // land on media-rep. The end element below closes the asset, as an empty element needs no
    // closing.
    x.writeEmptyElement("media-rep");
    x.writeAttribute("kind", "original-media");
    x.writeAttribute("src", fileUrl(file.path));
    x.writeEndElement();
}

// One angle of the multicam: the whole file from 0; a picture angle keeps
// the format, a sound angle says its role.
void writeAngle(QXmlStreamWriter& x, const QString& angleId, const QString& ref, const TakeFile& file,
                const QString& duration)
{
    x.writeStartElement("mc-angle");
    x.writeAttribute("name", fcpText(file.name));
    x.writeAttribute("angleID", angleId);
    x.writeEmptyElement("asset-clip");
    x.writeAttribute("ref", ref);
    x.writeAttribute("offset", "0s");
    x.writeAttribute("name", fcpText(file.name));
    x.writeAttribute("duration", duration);
    if (file.video)
        x.writeAttribute("format", "r1");
    else
        x.writeAttribute("audioRole", "dialogue");
    x.writeEndElement();
}

}  // namespace

// Times are written as exact fractions of a second, so 1001-based rates gather no rounding error.
// 50 frames at 1001/30000 give "50050/30000s"; the fraction is not reduced.
QString rationalTime(std::int64_t frames, const Rate& rate)
{
    if (frames == 0)
        return QStringLiteral("0s");
    return QStringLiteral("%1/%2s").arg(frames * rate.num).arg(rate.den);
}

QString fileUrl(const std::string& path)
{
    // An editor opens the timeline from anywhere: a folder given relative to
    // the program's working folder is made absolute.
    const QString absolute = QFileInfo(fcpText(path)).absoluteFilePath();
    // Full encoding turns spaces and non-ASCII characters into percent codes, so the bytes are
    // plain ASCII and fromLatin1 loses nothing.
    return QString::fromLatin1(QUrl::fromLocalFile(absolute).toEncoded(QUrl::FullyEncoded));
}

namespace {

bool writeDocument(const EditPlan& plan, QIODevice& file)
{
    const Take& take = *plan.take;
    const Rate& rate = plan.rate;
    const std::size_t videoCount = plan.videoFiles.size();
    const std::size_t audioCount = plan.audioFiles.size();
    // r1 is the format, so files count from r2, pictures before sound. Two pictures and one sound
    // file take r2, r3 and r4, and the multicam gets r5. Changing one of these formulas means
    // changing the others, or ids collide.
    const auto videoId = [](std::size_t i) { return QStringLiteral("r%1").arg(i + 2); };
    const auto audioId = [videoCount](std::size_t j) { return QStringLiteral("r%1").arg(videoCount + j + 2); };
    const QString mediaId = QStringLiteral("r%1").arg(videoCount + audioCount + 2);
    const QString multicamName = fcpText(take.name) + " Multicam";
    // Index of the Master sound file, or -1 when the take has none; it decides below where the
    // sound of the cuts comes from.
    int master = -1;
    for (std::size_t j = 0; j < audioCount; ++j)
        if (plan.audioFiles[j].label == "Master")
            master = int(j);

    QXmlStreamWriter x(&file);
    x.setAutoFormatting(true);
    x.setAutoFormattingIndent(2);
    x.writeStartDocument();
    x.writeDTD("<!DOCTYPE fcpxml>");
    x.writeStartElement("fcpxml");
    x.writeAttribute("version", "1.10");
    x.writeStartElement("resources");
    x.writeEmptyElement("format");
    x.writeAttribute("id", "r1");
    x.writeAttribute("frameDuration", rationalTime(1, rate));
    x.writeAttribute("width", QString::number(take.width));
    x.writeAttribute("height", QString::number(take.height));
    x.writeAttribute("colorSpace", "1-1-1 (Rec. 709)");
    for (std::size_t i = 0; i < videoCount; ++i)
        writeAsset(x, videoId(i), plan.videoFiles[i], plan.videoFrames[i], rate);
    for (std::size_t j = 0; j < audioCount; ++j)
        writeAsset(x, audioId(j), plan.audioFiles[j], plan.audioFrames[j], rate);
    x.writeStartElement("media");
    x.writeAttribute("id", mediaId);
    x.writeAttribute("name", multicamName);
    x.writeStartElement("multicam");
    x.writeAttribute("format", "r1");
    x.writeAttribute("tcStart", "0s");
    x.writeAttribute("tcFormat", "NDF");
    // Angle ids count from 1 in the plan's order: V1 is video file 0. The spine finds its angle by
    // adding 1 to the cut's index, so both places must use the same numbering.
    for (std::size_t i = 0; i < videoCount; ++i)
        writeAngle(x, QStringLiteral("V%1").arg(i + 1), videoId(i), plan.videoFiles[i],
                   rationalTime(plan.videoFrames[i], rate));
    for (std::size_t j = 0; j < audioCount; ++j)
        writeAngle(x, QStringLiteral("A%1").arg(j + 1), audioId(j), plan.audioFiles[j],
                   rationalTime(plan.audioFrames[j], rate));
    x.writeEndElement();  // multicam
    x.writeEndElement();  // media
    x.writeEndElement();  // resources

    x.writeStartElement("library");
    x.writeStartElement("event");
    x.writeAttribute("name", "Kavren " + fcpText(take.name));
    // The whole multicam also goes into the event as a clip of its own, beside the project.
    x.writeEmptyElement("mc-clip");
    x.writeAttribute("ref", mediaId);
    x.writeAttribute("offset", "0s");
    x.writeAttribute("name", multicamName);
    x.writeAttribute("duration", rationalTime(plan.timelineLength, rate));
    x.writeStartElement("project");
    x.writeAttribute("name", fcpText(take.name) + " Program Edit");
    x.writeStartElement("sequence");
    x.writeAttribute("format", "r1");
    x.writeAttribute("duration", rationalTime(plan.timelineLength, rate));
    x.writeAttribute("tcStart", "0s");
    x.writeAttribute("tcFormat", "NDF");
    x.writeAttribute("audioLayout", "stereo");
    x.writeAttribute("audioRate", "48k");
    x.writeStartElement("spine");
    for (std::size_t k = 0; k < plan.cuts.size(); ++k) {
        const Cut& cut = plan.cuts[k];
        x.writeStartElement("mc-clip");
        x.writeAttribute("ref", mediaId);
        // The multicam and the sequence both begin at 0, so the place on the timeline and the
        // place in the source are the same number. A cut from 25 to 50 at 25 fps has offset and
        // start "25/25s" and duration "25/25s".
        x.writeAttribute("offset", rationalTime(cut.start, rate));
        x.writeAttribute("name", multicamName);
        x.writeAttribute("start", rationalTime(cut.start, rate));
        x.writeAttribute("duration", rationalTime(cut.end - cut.start, rate));
        x.writeEmptyElement("mc-source");
        x.writeAttribute("angleID", QStringLiteral("V%1").arg(cut.angle + 1));
        // With a Master file the angle gives picture only and a second mc-source adds the Master's
        // sound, so the sound runs on unchanged across picture cuts. Without one the angle brings
        // its own sound too.
        x.writeAttribute("srcEnable", master < 0 ? "all" : "video");
        if (master >= 0) {
            x.writeEmptyElement("mc-source");
            x.writeAttribute("angleID", QStringLiteral("A%1").arg(master + 1));
            x.writeAttribute("srcEnable", "audio");
        }
        // The separate sound of the whole take hangs under the first cut.
        int lane = 0;
        // The test on k limits this loop to the first cut; repeating it would lay the same sound
        // down once per cut.
        for (std::size_t j = 0; k == 0 && j < audioCount; ++j) {
            // The Master is already heard through the mc-source above, so hanging it here as well
            // would double it.
            if (int(j) == master)
                continue;
            x.writeEmptyElement("asset-clip");
            x.writeAttribute("ref", audioId(j));
            // Lanes count down from -1, which places each clip beneath the spine on a lane of its
            // own.
            x.writeAttribute("lane", QString::number(--lane));
            // Zero fits because the first cut itself starts at 0.
            x.writeAttribute("offset", "0s");
            x.writeAttribute("name", fcpText(plan.audioFiles[j].name));
            x.writeAttribute("duration", rationalTime(plan.audioFrames[j], rate));
            x.writeAttribute("audioRole", "dialogue");
        }
        x.writeEndElement();  // mc-clip
    }
    x.writeEndDocument();  // spine, sequence, project, event, library, fcpxml
    // The writer keeps its error state, so one check at the end covers a failed device write at
    // any earlier point.
    return !x.hasError();
}

}  // namespace

bool writeFcpxml(const EditPlan& plan, const HeldFolder& folder, const QString& name, std::string& error)
{
    if (saveThrough(folder, name, 0600, [&plan](QIODevice& file) { return writeDocument(plan, file); }))
        return true;
    // The error text is set just on failure; on success the caller's string is left as it was.
    error = "Unable to write " + (folder.shown() + u'/' + name).toStdString();
    return false;
}

}  // namespace kvn::nle

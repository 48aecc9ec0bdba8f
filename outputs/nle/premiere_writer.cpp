/*
 * Writes an edit plan as one xmeml project with two sequences: the programme edit, cut by cut, and
 * a source sequence with every angle whole on its own track. Both are built from the same clip and
 * file helpers, which share a clip counter and a table of files already described. Because of that
 * table, output order matters: the first clip that uses a file carries its full description and
 * later ones just point to it. Everything is measured in frames at the plan's rate. The document
 * is streamed straight to the device, so nothing can be corrected afterwards.
 */
#include "outputs/nle/timeline_writers.h"

#include <QFileInfo>
#include <QIODevice>
#include <QXmlStreamWriter>
#include <algorithm>
#include <map>

namespace kvn::nle {

namespace {

QString xmemlText(const std::string& text) { return QString::fromStdString(text); }

// One document: clip and file ids handed out in writing order.
class PremiereDocument {
public:
    // Keeps references to both arguments, so the writer and the plan must outlive the object.
    PremiereDocument(QXmlStreamWriter& x, const EditPlan& plan) : x_(x), plan_(plan) {}

    void write()
    {
        const Take& take = *plan_.take;
        x_.writeDTD("<!DOCTYPE xmeml>");
        x_.writeStartElement("xmeml");
        x_.writeAttribute("version", "5");
        x_.writeStartElement("project");
        x_.writeTextElement("name", xmemlText(take.name));
        x_.writeStartElement("children");
        // The edit goes first, so files used in it are described there, and the source sequence
        // adds the descriptions of files not met before.
        writeEdit();
        writeSource();
        x_.writeEndElement();  // children
        x_.writeEndElement();  // project
        x_.writeEndElement();  // xmeml
    }

private:
    // The rate is a whole timebase plus a flag: 29.97 is written as 30 with TRUE, 25 as 25 with
    // FALSE.
    void rate()
    {
        x_.writeStartElement("rate");
        x_.writeTextElement("timebase", QString::number(plan_.rate.timebase));
        x_.writeTextElement("ntsc", plan_.rate.ntsc ? "TRUE" : "FALSE");
        x_.writeEndElement();
    }

    // Sequences and files alike start at zero, which lets a timeline position double as a position
    // in the file.
    void timecode()
    {
        x_.writeStartElement("timecode");
        rate();
        x_.writeTextElement("string", "00:00:00:00");
        x_.writeTextElement("frame", "0");
        x_.writeTextElement("displayformat", "NDF");
        x_.writeEndElement();
    }

    void videoCharacteristics()
    {
        x_.writeStartElement("samplecharacteristics");
        rate();
        x_.writeTextElement("width", QString::number(plan_.take->width));
        x_.writeTextElement("height", QString::number(plan_.take->height));
        x_.writeTextElement("anamorphic", "FALSE");
        x_.writeTextElement("pixelaspectratio", "square");
        x_.writeTextElement("fielddominance", "none");
        x_.writeEndElement();
    }

    void audioCharacteristics()
    {
        x_.writeStartElement("samplecharacteristics");
        x_.writeTextElement("depth", "16");
        x_.writeTextElement("samplerate", "48000");
        x_.writeEndElement();
    }

    void audioFormat()
    {
        x_.writeTextElement("numOutputChannels", "2");
        x_.writeStartElement("format");
        audioCharacteristics();
        x_.writeEndElement();
    }

    // Leaves the sequence element open, for the caller to fill with media and close.
    void sequenceHead(const char* id, const QString& name)
    {
        x_.writeStartElement("sequence");
        x_.writeAttribute("id", id);
        x_.writeTextElement("name", name);
        x_.writeTextElement("duration", QString::number(plan_.timelineLength));
        rate();
        timecode();
    }

    void fileReference(const TakeFile& file, std::int64_t frames)
    {
        x_.writeStartElement("file");
        // Files are recognised by path. A second clip from the same file writes an element with
        // just the id, which ties it to the earlier description.
        const auto known = fileIds_.find(file.path);
        if (known != fileIds_.end()) {
            x_.writeAttribute("id", known->second);
            x_.writeEndElement();
            return;
        }
        // Taken before the insert, so the first file becomes file-1.
        const QString id = QStringLiteral("file-%1").arg(fileIds_.size() + 1);
        fileIds_.emplace(file.path, id);
        x_.writeAttribute("id", id);
        x_.writeTextElement("name", QFileInfo(xmemlText(file.path)).fileName());
        x_.writeTextElement("pathurl", fileUrl(file.path).replace("file:///", "file://localhost/"));
        rate();
        x_.writeTextElement("duration", QString::number(frames));
        timecode();
        x_.writeStartElement("media");
        if (file.video) {
            x_.writeStartElement("video");
            videoCharacteristics();
            x_.writeEndElement();
        }
        if (file.audio) {
            x_.writeStartElement("audio");
            audioCharacteristics();
            x_.writeTextElement("channelcount", QString::number(file.channels));
            x_.writeEndElement();
        }
        x_.writeEndElement();  // media
        x_.writeEndElement();  // file
    }

    // Start and end are timeline frames with end exclusive; in is the first frame used from the
    // file. A trackIndex of 0 marks a picture clip, and 1 or more picks the sound channel.
    void clipItem(const TakeFile& file, std::int64_t frames, std::int64_t start, std::int64_t end, std::int64_t in,
                  int trackIndex)
    {
        x_.writeStartElement("clipitem");
        x_.writeAttribute("id", QStringLiteral("clipitem-%1").arg(++clips_));
        x_.writeTextElement("name", xmemlText(file.name));
        x_.writeTextElement("enabled", "TRUE");
        x_.writeTextElement("duration", QString::number(frames));
        rate();
        x_.writeTextElement("start", QString::number(start));
        x_.writeTextElement("end", QString::number(end));
        x_.writeTextElement("in", QString::number(in));
        // The length in the file equals the length on the timeline, so no speed change arises:
        // start 100, end 150 and in 100 give out 150.
        x_.writeTextElement("out", QString::number(in + end - start));
        fileReference(file, frames);
        if (trackIndex > 0) {
            x_.writeStartElement("sourcetrack");
            x_.writeTextElement("mediatype", "audio");
            x_.writeTextElement("trackindex", QString::number(trackIndex));
            x_.writeEndElement();
        }
        x_.writeEndElement();
    }

    // One or two tracks per file: a channel count of 0 still gives 1, and 6 gives 2.
    static int audioTracks(const TakeFile& file) { return std::clamp(file.channels, 1, 2); }

    // Every track of an audio-carrying file, the whole file from frame 0.
    void audioTracksOf(const TakeFile& file, std::int64_t frames, std::int64_t length)
    {
        // A stereo file yields two tracks over the same frames, with track index 1 and 2.
        for (int track = 1; track <= audioTracks(file); ++track) {
            x_.writeStartElement("track");
            clipItem(file, frames, 0, length, 0, track);
            x_.writeEndElement();
        }
    }

    void writeEdit()
    {
        sequenceHead("sequence-edit", xmemlText(plan_.take->name) + " Program Edit");
        x_.writeStartElement("media");
        x_.writeStartElement("video");
        x_.writeStartElement("format");
        videoCharacteristics();
        x_.writeEndElement();
        x_.writeStartElement("track");
        // The start is passed again as the in point, because every angle is laid from take frame
        // 0. Frame 200 of the timeline shows frame 200 of the file.
        for (const Cut& cut : plan_.cuts)
            clipItem(plan_.videoFiles[cut.angle], plan_.videoFrames[cut.angle], cut.start, cut.end, cut.start, 0);
        x_.writeEndElement();  // track
        x_.writeEndElement();  // video
        x_.writeStartElement("audio");
        audioFormat();
        // Without separate sound files the two sound tracks follow the picture cuts and use each
        // angle's own sound. An angle without sound leaves a gap on both tracks.
        if (plan_.audioFiles.empty()) {
            for (int track = 1; track <= 2; ++track) {
                x_.writeStartElement("track");
                for (const Cut& cut : plan_.cuts)
                    if (plan_.videoFiles[cut.angle].audio)
                        clipItem(plan_.videoFiles[cut.angle], plan_.videoFrames[cut.angle], cut.start, cut.end,
                                 cut.start, track);
                x_.writeEndElement();
            }
        } else {
            // Separate sound runs uncut under the picture. It is trimmed to the timeline, so 300
            // frames under a 250-frame edit stop at 250, while a shorter file simply ends early.
            for (std::size_t j = 0; j < plan_.audioFiles.size(); ++j)
                audioTracksOf(plan_.audioFiles[j], plan_.audioFrames[j],
                              std::min(plan_.audioFrames[j], plan_.timelineLength));
        }
        x_.writeEndElement();  // audio
        x_.writeEndElement();  // media
        x_.writeEndElement();  // sequence
    }

    void writeSource()
    {
        sequenceHead("sequence-source", xmemlText(plan_.take->name) + " Multicam Source");
        x_.writeStartElement("media");
        x_.writeStartElement("video");
        x_.writeStartElement("format");
        videoCharacteristics();
        x_.writeEndElement();
        // One track per angle, uncut and at its own measured length, so the angles lie stacked and
        // aligned at frame 0.
        for (std::size_t i = 0; i < plan_.videoFiles.size(); ++i) {
            x_.writeStartElement("track");
            clipItem(plan_.videoFiles[i], plan_.videoFrames[i], 0, plan_.videoFrames[i], 0, 0);
            x_.writeEndElement();
        }
        x_.writeEndElement();  // video
        x_.writeStartElement("audio");
        audioFormat();
        // Separate sound takes the first tracks, followed by the sound inside the video files.
        // Here nothing is trimmed to the timeline length.
        for (std::size_t j = 0; j < plan_.audioFiles.size(); ++j)
            audioTracksOf(plan_.audioFiles[j], plan_.audioFrames[j], plan_.audioFrames[j]);
        for (std::size_t i = 0; i < plan_.videoFiles.size(); ++i)
            if (plan_.videoFiles[i].audio)
                audioTracksOf(plan_.videoFiles[i], plan_.videoFrames[i], plan_.videoFrames[i]);
        x_.writeEndElement();  // audio
        x_.writeEndElement();  // media
        x_.writeEndElement();  // sequence
    }

    QXmlStreamWriter& x_;
    const EditPlan& plan_;
    // Shared by both sequences, so clip ids do not repeat within the document.
    int clips_ = 0;
    // From file path to the id given at its first use.
    std::map<std::string, QString> fileIds_;
};

}  // namespace

bool writePremiereXml(const EditPlan& plan, const HeldFolder& folder, const QString& name, std::string& error)
{
    const bool written = saveThrough(folder, name, 0600, [&plan](QIODevice& file) {
        QXmlStreamWriter x(&file);
        x.setAutoFormatting(true);
        x.setAutoFormattingIndent(2);
        x.writeStartDocument();
        // The temporary writes the whole body within this statement, between the start and end of
        // the document.
        PremiereDocument(x, plan).write();
        x.writeEndDocument();
        return !x.hasError();
    });
    if (!written)
        error = "Unable to write " + (folder.shown() + u'/' + name).toStdString();
    return written;
}

}  // namespace kvn::nle

#pragma once
// The meeting inputs and how received pictures and sound reach them. The
// engine makes and drops an input's source whenever it re-syncs; the
// meeting's receivers run on their own threads. They meet in a binding per
// input key: the service decides what each input shows (bindInput), the
// receivers push to every input bound to their stream, and a running
// source is registered in its binding. One registry per module.
//
// Threads and locks: the registry's mutex guards the map, every binding,
// the source pointers and the brand text; a delivery (showFrame, the ring
// write) runs under it, so a source is never destroyed during one. Lock
// order: the registry's mutex, then the source's frame feed mutex.
#include "meetings/common/meeting_card.h"
#include "meetings/common/participant_source.h"
#include "sources/source.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

struct AVFrame;

namespace kvn::meeting {

class MeetingSource;

// Which sound an input takes.
struct SoundChoice {
    std::string participant;  // id of the participant whose own sound it takes; empty for none
    bool mixed = false;       // the meeting's mix
    bool operator==(const SoundChoice&) const = default;
};

struct InputBinding {
    MeetingSource* source = nullptr;  // the input's running source (not owned), or none
    std::string streamKey;            // the picture stream shown; empty shows none
    SoundChoice sound;
    QImage card;                      // the last card given to the input
    std::uint64_t frames = 0;         // pictures since the stream key last changed
    std::uint64_t audioFrames = 0;    // sound frames since the sound choice last changed
};

class BindingRegistry {
public:
    BindingRegistry(QString brand, QColor brandColour);

    // The not-connected cards' brand text (a join may change it).
    void setBrand(const QString& brand);
    QString brand() const;
    QColor brandColour() const { return brandColour_; }

    // GUI thread: a changed stream key restarts `frames`, a changed sound
    // choice `audioFrames`.
    void bindInput(const std::string& key, const std::string& streamKey, const SoundChoice& sound);
    // The input left the module: a running source keeps an emptied binding,
    // otherwise the binding goes with its card.
    void unbindInput(const std::string& key);
    // Keeps the card and shows it on the running source.
    void deliverCard(const std::string& key, const QImage& card);
    // A receiver's decoded picture (any thread): converted, then to every
    // input bound to the participant's stream (id, or id + "#share").
    void onMeetingVideo(const std::string& id, bool share, const AVFrame* frame);
    void deliverToStream(const std::string& streamKey, FramePtr picture);
    // Sound (48 kHz interleaved stereo): a participant's own, the mix.
    void onMeetingAudio(const std::string& id, const float* samples, std::size_t frames);
    void onMeetingMix(const float* samples, std::size_t frames);
    std::uint64_t framesOf(const std::string& key) const;
    std::uint64_t audioFramesOf(const std::string& key) const;
    // A card drawn with this registry's brand.
    QImage drawCard(const QString& name, const QString& status, bool notConnected) const;

    // For the sources (GUI thread): the binding's card (null when none);
    // take or leave the binding of `key`.
    QImage cardOf(const std::string& key) const;
    void attach(const std::string& key, MeetingSource* source);
    void detach(const std::string& key, MeetingSource* source);

private:
    mutable std::mutex mutex_;
    std::map<std::string, InputBinding> bindings_;
    QString brand_;
    const QColor brandColour_;
};

// A meeting module's input source: the binding's card, then its pictures
// and sound (ParticipantSource).
class MeetingSource : public ParticipantSource {
public:
    MeetingSource(const InputState& input, BindingRegistry& registry);
    ~MeetingSource() override;

    // Joins the binding: from now on its pictures and sound reach the
    // source. The engine has installed the report callback by then.
    void start() override;

private:
    BindingRegistry& registry_;
};

// A decoded picture as a frame, by the one converter of decoded pictures
// (sources/frame_conv.h, one per thread): the layouts the compositor takes
// wrapped without a copy, anything else converted; null when it cannot be.
FramePtr toFrame(const AVFrame* frame);

}  // namespace kvn::meeting

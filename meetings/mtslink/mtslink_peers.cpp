// Who is in the meeting and what the client receives: the participant poll,
// the media server's slot messages, the pins and screen players, and the
// client's own camera and microphone flags. GUI thread; the slots are also
// read by the receiver threads, so they change under the slots mutex.
#include "meetings/mtslink/mtslink_client.h"

#include "meetings/media/audio_sender.h"
#include "meetings/media/video_receiver.h"
#include "meetings/media/video_sender.h"
#include "model/json.h"

#include <QLoggingCategory>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn::mtslink {

int MtsLink::traceLevel()
{
    // Read once, so a later change of the variable has no effect. The number is also a length:
    // onSwitchers logs at most that many bytes of a message, and 0 or an unset variable logs
    // nothing.
    static const int level = qEnvironmentVariableIntValue("KVN_MTSLINK_TRACE");
    return level;
}

void MtsLink::pollPeers()
{
    if (state_ != "connected")
        return;
    callWith(Call::Conferences, eventSessionId_, {}, QByteArray(), meeting::readJson,
             [this](int status, const meeting::HttpsAnswer& answer) {
                 // Only these two statuses end the meeting. Any other failure leaves the state
                 // alone, and without an array in the answer the current roster stays.
                 if (status == 403 || status == 404) {
                     fail("The meeting ended");
                     return;
                 }
                 if (answer.json.get().is_array())
                     pollScreens(answer.json);  // else the next tick asks again
             },
             {});
}

void MtsLink::pollScreens(const JsonValue& conferences)
{
    // The screens' answer and the merge with the conferences are read
    // beside the GUI thread: a large meeting's lists are long.
    auto roster = std::make_shared<Roster>();
    // The reader works on copies of the own id and the speaker, because the members may change on
    // the GUI thread meanwhile. It fills the shared roster before the completion below moves it
    // out.
    const auto read = [conferences, roster, own = ownUserId_, speaker = mainSpeaker_](meeting::HttpsAnswer& answer) {
        meeting::readJson(answer);
        *roster = readRoster(conferences.get(), answer.json.get(), own, speaker);
    };
    callWith(Call::ScreenSharings, eventSessionId_, {}, QByteArray(), read,
             [this, roster](int, const meeting::HttpsAnswer&) {
                 // The connection may have ended while the request was under way; a late roster
                 // must not bring participants back.
                 if (state_ == "connected")
                     applyRoster(std::move(*roster));
             },
             {});
}

void MtsLink::onPoll(const Json& conferences, const Json& screens)
{
    applyRoster(readRoster(conferences, screens, ownUserId_, mainSpeaker_));
}

void MtsLink::applyRoster(Roster roster)
{
    // Most of the work hangs on this comparison: an identical poll neither touches the slots nor
    // notifies the listener.
    if (roster.participants == participants && roster.streamOwners == streamOwners_)
        return;
    participants = std::move(roster.participants);
    streamOwners_ = std::move(roster.streamOwners);
    applyTargets();
    if (callbacks_.onParticipants)
        callbacks_.onParticipants();
}

void MtsLink::onSwitchers(const Json& message)
{
    std::optional<Switchers> read = readSwitchers(message);
    // An older message that arrives late is dropped, while one with an equal number is still
    // applied. A message without a number reads as 0, so it is dropped once a positive number has
    // been seen.
    if (!read || read->seq < lastSeq_)
        return;
    lastSeq_ = read->seq;
    bool changed = false;
    {
        std::lock_guard lock(slotsMutex_);
        for (size_t i = 0; i < slots_.size(); ++i) {
            // Streams match slots by position. With three slots and one listed stream, slots 1 and
            // 2 are emptied; streams beyond the last slot are ignored.
            std::string name = i < read->streams.size() ? std::move(read->streams[i]) : std::string();
            if (slots_[i].stream != name) {
                slots_[i].stream = std::move(name);
                changed = true;
            }
        }
    }
    if (read->mainSpeaker != mainSpeaker_) {
        mainSpeaker_ = std::move(read->mainSpeaker);
        changed = true;
    }
    if (!changed)
        return;
    if (traceLevel() > 0)
        qInfo().noquote() << "MTS Link: slots"
                          << QString::fromStdString(dumpJson(message)
                                                        .substr(0, static_cast<size_t>(traceLevel())));
    // Runs after the block above has released the slots mutex, since applyTargets locks it itself.
    applyTargets();
    if (callbacks_.onParticipants)
        callbacks_.onParticipants();
}

void MtsLink::applyTargets()
{
    // Pinning needs the media peer id. Nothing is lost by returning early, because the roster, the
    // slots and wanted_ are already stored and the next call works from them.
    if (!mediaUp_ || mediaPeerId_.empty())
        return;
    const StreamTargets targets = chooseTargets(participants, wanted_);
    const std::map<std::string, std::string>& screens = targets.screens;
    const std::vector<std::string>& pins = targets.pins;
    // Collected first and closed afterwards: closePlayer erases from players_, which would
    // invalidate the iterator of the loop over it.
    std::vector<std::string> gone;
    for (const auto& [stream, player] : players_)
        if (!screens.contains(stream))
            gone.push_back(stream);
    for (const std::string& stream : gone)
        closePlayer(stream);
    // A screen whose player failed or was refused has no entry in players_, so the next pass tries
    // it again.
    for (const auto& [stream, owner] : screens)
        if (!players_.contains(stream))
            openPlayer(stream, owner);

    if (pins != pinned_) {
        // Stored before the answer arrives, so further passes with the same list do not repeat the
        // request.
        pinned_ = pins;
        const Json body = {{"hidePinned", false}, {"streams", pins}};
        const size_t count = pins.size();
        call(Call::Pin, mediaPeerId_, {}, QByteArray::fromStdString(body.dump()), [count](int status, const Json&) {
            if (status < 200 || status > 299)
                qWarning() << "MTS Link: pin refused" << status;
            else if (traceLevel() > 0)
                qInfo() << "MTS Link: pinned" << count << "streams";
        });
    }

    std::lock_guard lock(slotsMutex_);
    for (Slot& slot : slots_) {
        const std::optional<StreamOwner> shown = slotOwner(streamOwners_, pins, slot.stream);
        std::string owner = shown ? shown->id : std::string();
        const bool share = shown && shown->screen;
        // A slot that keeps its owner and kind keeps its generation too, so its receiver runs on
        // undisturbed.
        if (owner == slot.owner && share == slot.share)
            continue;
        slot.owner = std::move(owner);
        slot.share = share;
        // One counter serves the slots and the screen players, so each reset gets a fresh number.
        // The flag passed with it is false when the slot has no owner.
        slot.generation = ++slotGeneration_;
        if (slot.receiver)
            slot.receiver->reset(slot.generation, !slot.owner.empty());
    }
}

void MtsLink::setTargets(const std::map<std::string, int>& targets)
{
    wanted_ = targets;
    applyTargets();
}

void MtsLink::setSending(bool video, bool audio)
{
    // Compared before the flags are overwritten. The senders are told on each call, but the
    // service only on a change and once the conference id is known.
    const bool changed = video != sendVideo_ || audio != sendAudio_;
    sendVideo_ = video;
    sendAudio_ = audio;
    senders_.setSending(video, audio);
    if (!changed || conferenceId_.empty())
        return;
    const QByteArray body = QByteArray("hasAudio=") + (audio ? "true" : "false") + "&hasVideo=" + (video ? "true" : "false");
    call(Call::Sending, eventSessionId_, conferenceId_, body, [](int status, const Json&) {
        if (status < 200 || status > 299)
            qWarning() << "MTS Link: camera / microphone state refused" << status;
    });
}

}  // namespace kvn::mtslink

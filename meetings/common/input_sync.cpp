// Service::refreshInputs: for each module input, which participant and
// stream it shows, what sound it takes, which card it shows while it has no
// live picture and what title it carries; and which pictures at which
// sizes the session is asked for. Idempotent.
#include "meetings/common/meeting_module.h"
#include "meetings/common/meeting_service.h"
#include "model/input_params.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"

#include <QImage>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

namespace kvn::meeting {

namespace {

// The fallback serves a missing or non-string member only; an empty string that is present is
// returned as it is.
std::string param(const Json& params, const char* key, const std::string& fallback = std::string())
{
    const auto value = params.find(key);
    return value != params.end() && value->is_string() ? value->get<std::string>() : fallback;
}

// The picture a resolution name asks for.
ViewSize sizeOf(const std::string& resolution)
{
    if (resolution == "180P")
        return {320, 180};
    if (resolution == "360P")
        return {640, 360};
    if (resolution == "1080P")
        return {1920, 1080};
    // 720p also serves every name not listed above, the empty one included.
    return {1280, 720};
}

// What a card will say, collected first so that it can be compared with the last one before
// anything is painted.
struct Card {
    QString name;
    QString status;
    bool notConnected = true;
};

}  // namespace

// Drops the links of departed inputs, then settles each remaining one in turn: participant,
// stream, sound, card, title. The wanted sizes gather over the whole loop and go to the session
// once at the end.
void Service::refreshInputs()
{
    const ModuleTable& table = module_.table();
    const std::vector<std::string> inputs = module_.moduleInputs();
    const std::set<std::string> present(inputs.begin(), inputs.end());
    // Advances by hand, since erase already returns the next link. Unbinding comes before the
    // erase because it reads the key from the link.
    for (auto link = inputLinks_.begin(); link != inputLinks_.end();) {
        if (present.count(link->first)) {
            ++link;
            continue;
        }
        module_.bindings().unbindInput(link->first);
        link = inputLinks_.erase(link);
    }

    const bool connected = active_ && state_ == QLatin1String("connected");
    // The first input's setup decides for all of them; the empty test guards front().
    const bool blackCards = !inputs.empty() && module_.loadSetup(inputs.front()).blackCards;
    WantedViews wanted;
    for (const std::string& key : inputs) {
        InputLink& link = inputLinks_[key];
        const Json params = inputParams(module_.store(), key);
        const std::string wantedName = param(params, "participant");

        // Points into participants_, which must not change while this pass uses it. An empty
        // wanted name takes the first participant, and of several with the same name the first
        // wins.
        const MeetingParticipant* shown = nullptr;
        if (connected) {
            const auto found = std::find_if(participants_.begin(), participants_.end(), [&](const MeetingParticipant& p) {
                return wantedName.empty() || p.name == wantedName;
            });
            shown = found == participants_.end() ? nullptr : &*found;
        }
        link.participantId = shown ? shown->id : std::string();
        link.participantName = shown ? shown->name : std::string();
        const std::string data = param(params, "data", "Video");
        // "Auto" follows the participant: share while one runs, otherwise the camera. "Share"
        // stays in share mode without a share, which leaves the stream key empty and leads to the
        // "Not sharing" card rather than the camera.
        const bool shareMode = shown && (data == "Share" || (data == "Auto" && shown->share));
        const bool hasStream = shown && (shareMode ? shown->share : shown->video);
        link.streamKey = hasStream ? (shareMode ? shown->id + "#share" : shown->id) : std::string();

        if (hasStream) {
            // A share is asked for at 1080P whatever the input's own resolution says.
            const ViewSize size = sizeOf(shareMode ? std::string("1080P") : param(params, "resolution", setup_.resolution));
            ViewSize& held = wanted[link.streamKey];
            // Inputs showing the same stream share one request, and the largest wins: 360P on one
            // and 1080P on another ask for 1920 x 1080 once. The table says whether height or
            // width is compared.
            if (table.views == ViewRequest::Height ? size.height > held.height : size.width > held.width)
                held = size;
        }

        SoundChoice sound;
        if (table.sound == SoundRouting::MixOnly) {
            sound.mixed = connected;
        } else {
            // Anything but "Mixed", a missing setting included, means the shown participant's own
            // sound. The participant is left empty under the mix, so an input never asks for both.
            sound.mixed = connected && param(params, "audio") == "Mixed";
            if (connected && shown && !sound.mixed)
                sound.participant = shown->id;
        }
        module_.bindings().bindInput(key, link.streamKey, sound);

        Card card;
        // The first matching state wins. Waiting without a text of its own, and reconnecting while
        // not active, fall through to the last branch, which shows the error or "Not connected".
        if (state_ == QLatin1String("joining")) {
            card.status = QStringLiteral("Connecting…");
        } else if (state_ == QLatin1String("waiting") && !table.texts.waiting.isEmpty()) {
            card.status = table.texts.waitingCard.isEmpty() ? table.texts.waiting : table.texts.waitingCard;
        } else if (state_ == QLatin1String("reconnecting") && active_) {
            card.status = QStringLiteral("Reconnecting…");
        } else if (state_ == QLatin1String("connected") && shown) {
            card.name = QString::fromStdString(shown->name);
            card.notConnected = false;
            if (shareMode && !shown->share)
                card.status = QStringLiteral("Not sharing");
            else if (!shareMode && !shown->video)
                card.status = QStringLiteral("Camera off");
        } else if (state_ == QLatin1String("connected")) {
            // Connected with nobody to show: either no name was asked for and the list is empty,
            // or the named participant is absent.
            card.status = wantedName.empty() ? QStringLiteral("Waiting for participants")
                                             : QString::fromStdString(wantedName) + QStringLiteral(" is not in the meeting");
        } else {
            card.status = error_.isEmpty() ? QStringLiteral("Not connected") : error_;
        }
        // Names the card's content, so an unchanged one is neither painted nor delivered again. A
        // participant called Guest gives "0|Guest|", and "0|Guest|Camera off" once the camera
        // stops. Black cards differ only by whether there is a stream. Name and status go in by
        // one arg call, so a "%3" inside a name is not taken for a placeholder.
        const QString cardKey = blackCards ? QStringLiteral("black|%1").arg(hasStream ? 1 : 0)
                                           : QStringLiteral("%1|%2|%3").arg(card.notConnected ? 1 : 0).arg(card.name, card.status);
        if (cardKey != link.cardKey) {
            QImage picture;
            if (blackCards) {
                picture = QImage(1280, 720, QImage::Format_ARGB32_Premultiplied);
                picture.fill(Qt::black);
            } else {
                picture = module_.bindings().drawCard(card.name, card.status, card.notConnected);
            }
            module_.bindings().deliverCard(key, picture);
            link.cardKey = cardKey;
        }

        const std::string title = link.participantName.empty() ? table.typeName : link.participantName;
        if (const InputState* input = module_.store().inputByKey(key)) {
            if (input->title == title) {
                // Remembered even when nothing needs changing, so that a later participant's name
                // may still replace this title.
                link.lastTitle = title;
            } else if (input->title.empty() || input->title == table.typeName || input->title == link.lastTitle) {
                // Only an empty title, the type name or the title last recorded here is replaced;
                // one the user typed is kept.
                link.lastTitle = title;
                Store* store = &module_.store();
                // Runs from the event loop, after this pass has finished with the store's inputs.
                // Key and title are copied because the loop's references are gone by then, and the
                // input is looked up again because it may have been removed meanwhile.
                QTimer::singleShot(0, this, [store, key, title] {
                    if (!store->inputByKey(key))
                        return;
                    store->patch(
                        [&](ProductionState& show) {
                            for (InputState& in : show.inputs)
                                if (in.key == key)
                                    in.title = title;
                        },
                        false);
                });
            }
        }
    }
    // Sent only after the loop, when every input has had its say on the sizes.
    if (connected)
        session_->setWantedViews(wanted);
    updateReturnTap();  // the mix-minus leaves out every module input
}

}  // namespace kvn::meeting

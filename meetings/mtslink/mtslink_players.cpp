// Screen players: each wanted shared screen gets a connection of its own
// with one receive track, offered to the media server like the main one.
// GUI thread; the player's receiver hands its pictures to onVideo.
#include "meetings/mtslink/mtslink_client.h"

#include "meetings/media/video_receiver.h"
#include "meetings/mtslink/mtslink_media_parts.h"
#include "meetings/mtslink/mtslink_sdp.h"
#include "platform/rtc/rtc.h"

#include <QLoggingCategory>
#include <stdexcept>

namespace kvn::mtslink {

// Prepares the connection and the offer locally, enters the player in players_, then sends the
// offer. The session id and the remote description arrive later in the completion, so a player in
// the map may still be waiting for its answer.
void MtsLink::openPlayer(const std::string& stream, const std::string& owner)
{
    Player player{owner, {}, nullptr, nullptr, nullptr};
    std::string offer;
    // Until the offer is ready the player is only a local variable. A failure in here therefore
    // stops what was built and leaves players_ unchanged.
    try {
        player.connection = makeMediaConnection(bindAddress);
        rtc::Description::Video media("0", rtc::Description::Direction::RecvOnly);
        addReceiveVideoCodecs(media);
        player.track = player.connection->addTrack(std::move(media));
        player.receiver = std::make_shared<telemost::VideoReceiver>(
            "MTS Link", "screen",
            [this, owner](const std::string&, std::uint64_t, AVFrame* frame) {
                if (callbacks_.onVideo)
                    callbacks_.onVideo(owner, true, frame);
            },
            clock_);
        player.receiver->attach(player.track);
        player.receiver->reset(++slotGeneration_, true);
        // Automatic negotiation is off, so this call is what creates the offer, with fresh random
        // ICE credentials for each player.
        player.connection->setLocalDescription(rtc::Description::Type::Offer, {randomToken(4), randomToken(24)});
        const std::optional<rtc::Description> local = player.connection->localDescription();
        if (!local)
            throw std::runtime_error("no local description");
        offer = mungeOffer(*local).generateSdp();
    } catch (const std::exception& error) {
        qWarning().noquote() << "MTS Link: the shared screen's connection could not be prepared:" << error.what();
        if (player.receiver)
            player.receiver->stop();
        if (player.connection)
            player.connection->close();
        return;
    }
    const std::shared_ptr<rtc::PeerConnection> connection = player.connection;
    // An older player for this stream has to go through closePlayer, as plain assignment would
    // drop it without telling the server to close its session.
    if (const auto older = players_.find(stream); older != players_.end())
        closePlayer(stream);
    players_[stream] = std::move(player);
    callSdp(Call::Player, eventSessionId_, stream, QByteArray::fromStdString(offer), 0,
            [this, stream, connection](int status, const QByteArray& body, ParsedAnswer* answer) {
                const auto found = players_.find(stream);
                // The player may have been closed, or replaced by a newer one for the same stream,
                // before the answer came. Comparing connections tells them apart, and the captured
                // pointer keeps the old address from being reused.
                if (found == players_.end() || found->second.connection != connection)
                    return;
                if (!answer) {
                    qWarning().noquote() << "MTS Link: the shared screen was refused (HTTP" << status << ")"
                                         << QString::fromUtf8(body.left(120));
                    // The session is still empty here, so closePlayer sends no close request.
                    closePlayer(stream);
                    return;
                }
                // Stored before the description is applied: if that step throws, closePlayer needs
                // the id to close the session on the server.
                found->second.session = answer->peerId;
                try {
                    // An answer can carry a peer id and yet no usable description; throwing sends
                    // that case down the same path as a rejected description.
                    if (!answer->description)
                        throw std::invalid_argument(answer->error);
                    connection->setRemoteDescription(std::move(*answer->description));
                } catch (const std::exception& error) {
                    qWarning().noquote() << "MTS Link: the shared screen's answer was not accepted:" << error.what();
                    closePlayer(stream);
                    return;
                }
                qInfo() << "MTS Link: receiving a shared screen";
            },
            playerQuery(ownUserId_, displayName));
}

void MtsLink::closePlayer(const std::string& stream)
{
    const auto found = players_.find(stream);
    if (found == players_.end())
        return;
    // Taken out of the map before anything is stopped, so a second call for the same stream finds
    // nothing and returns.
    const Player player = std::move(found->second);
    players_.erase(found);
    // The receiver stops first, while its track's connection still exists.
    if (player.receiver)
        player.receiver->stop();
    if (player.connection) {
        try {
            // Callbacks are detached before closing, so the close itself does not call back into
            // the client.
            player.connection->resetCallbacks();
            player.connection->close();
        } catch (const std::exception&) {
        }
    }
    // No handler is passed, so a refused close goes unnoticed here.
    if (!player.session.empty())
        call(Call::Close, player.session, {}, QByteArray(), nullptr);
}

}  // namespace kvn::mtslink

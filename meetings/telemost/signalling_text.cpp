/*
 * Serialises Goloom messages for sending and for the trace, and builds the client's capability
 * offer as JSON. The trace path works on a copy: it empties the credentials there, then uses the
 * same serialiser as the wire, so a trace differs from the sent text only in those values and in
 * its length. The one piece of state is the trace level, fixed at its first use.
 */
#include "meetings/telemost/signalling_text.h"
#include "model/json.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include <initializer_list>

namespace kvn::telemost {

namespace {

struct Capability {
    const char* key;
    // The list only refers to its values and does not own them. They last because the table below
    // is initialised in place at namespace scope; a Capability filled from a temporary list
    // elsewhere would be left pointing at dead storage.
    std::initializer_list<const char*> values;
};

// Separate offer/answer exchanges per connection, the first subscriber
// offer right after the greeting, video slots assigned by the server; the
// rest switched off.
const Capability kCapabilities[] = {
    {"offerAnswerMode", {"SEPARATE"}},
    {"initialSubscriberOffer", {"ON_HELLO"}},
    {"slotsMode", {"FROM_CONTROLLER"}},
    {"simulcastMode", {"DISABLED"}},
    {"selfVadStatus", {"FROM_SERVER"}},
    {"dataChannelSharing", {"TO_RTP"}},
    {"videoEncoderConfig", {"NO_CONFIG"}},
    {"dataChannelVideoCodec", {"VP8", "UNIQUE_CODEC_FROM_TRACK_DESCRIPTION"}},
    {"bandwidthLimitationReason", {"BANDWIDTH_REASON_DISABLED", "BANDWIDTH_REASON_ENABLED"}},
    {"sdkDefaultDeviceManagement", {"SDK_DEFAULT_DEVICE_MANAGEMENT_DISABLED"}},
    {"joinOrderLayout", {"JOIN_ORDER_LAYOUT_DISABLED", "JOIN_ORDER_LAYOUT_ENABLED"}},
    {"pinLayout", {"PIN_LAYOUT_DISABLED"}},
    {"sendSelfViewVideoSlot", {"SEND_SELF_VIEW_VIDEO_SLOT_DISABLED"}},
    {"serverLayoutTransition", {"SERVER_LAYOUT_TRANSITION_DISABLED"}},
    {"sdkPublisherOptimizeBitrate", {"SDK_PUBLISHER_OPTIMIZE_BITRATE_DISABLED"}},
    {"sdkNetworkLostDetection", {"SDK_NETWORK_LOST_DETECTION_DISABLED"}},
    {"sdkNetworkPathMonitor", {"SDK_NETWORK_PATH_MONITOR_DISABLED"}},
    {"publisherVp9", {"PUBLISH_VP9_DISABLED"}},
    {"svcMode", {"SVC_MODE_DISABLED"}},
    {"subscriberOfferAsyncAck", {"SUBSCRIBER_OFFER_ASYNC_ACK_DISABLED"}},
    {"androidBluetoothRoutingFix", {"ANDROID_BLUETOOTH_ROUTING_FIX_DISABLED"}},
    {"fixedIceCandidatesPoolSize", {"FIXED_ICE_CANDIDATES_POOL_SIZE_DISABLED"}},
    {"sdkAndroidTelecomIntegration", {"SDK_ANDROID_TELECOM_INTEGRATION_DISABLED"}},
    {"setActiveCodecsMode", {"SET_ACTIVE_CODECS_MODE_DISABLED"}},
    {"subscriberDtlsPassiveMode", {"SUBSCRIBER_DTLS_PASSIVE_MODE_DISABLED"}},
    {"publisherOpusDred", {"PUBLISHER_OPUS_DRED_DISABLED"}},
    {"publisherOpusLowBitrate", {"PUBLISHER_OPUS_LOW_BITRATE_DISABLED"}},
    {"sdkAndroidDestroySessionOnTaskRemoved", {"SDK_ANDROID_DESTROY_SESSION_ON_TASK_REMOVED_DISABLED"}},
    {"publisherOpusDredAndroid", {"PUBLISHER_OPUS_DRED_ANDROID_DISABLED"}},
    {"publisherOpusDredIos", {"PUBLISHER_OPUS_DRED_IOS_DISABLED"}},
    {"subscriberOpusDredAndroid", {"SUBSCRIBER_OPUS_DRED_ANDROID_DISABLED"}},
    {"subscriberOpusDredIos", {"SUBSCRIBER_OPUS_DRED_IOS_DISABLED"}},
    {"svcModes", {"FALSE"}},
    {"reportTelemetryModes", {"FALSE"}},
    {"keepDefaultDevicesModes", {"FALSE"}},
};

// Walks objects and arrays to any depth and changes the value in place. A matching key loses its
// whole value, even an object or array, without a further descent: [{"id":1,"credential":"x"}]
// becomes [{"id":1,"credential":""}]. The key comparison is exact and case-sensitive.
void blankCredentials(Json& value)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.key() == "credentials" || it.key() == "credential")
                it.value() = "";
            else
                blankCredentials(it.value());
        }
    } else if (value.is_array()) {
        for (Json& element : value)
            blankCredentials(element);
    }
}

}  // namespace

std::string wireText(const Json& message) { return dumpJson(message); }

int traceLevel()
{
    static const int level = [] {
        bool ok = false;
        const int value = qEnvironmentVariable("KVN_TELEMOST_TRACE").trimmed().toInt(&ok);
        // Negative numbers, and numbers too large for an int, count as no trace as well; " 200 "
        // gives 200 because the text is trimmed first.
        return ok && value > 0 ? value : 0;
    }();
    return level;
}

std::string tracedText(const Json& message, int limit)
{
    Json copy = message;
    blankCredentials(copy);
    // The credentials must be gone before the cut, since they can only be found while the message
    // is still structured. The limit counts UTF-16 units, not bytes, so "é" takes one place
    // although it is two bytes in UTF-8. A limit of 0 gives an empty text, a negative one the
    // whole message.
    return QString::fromStdString(wireText(copy)).left(limit).toStdString();
}

Json capabilitiesOffer()
{
    Json offer = Json::object();
    for (const Capability& capability : kCapabilities) {
        // A single value is still sent as an array, for instance "slotsMode": ["FROM_CONTROLLER"].
        Json values = Json::array();
        for (const char* value : capability.values)
            values.push_back(value);
        offer[capability.key] = std::move(values);
    }
    return offer;
}

}  // namespace kvn::telemost

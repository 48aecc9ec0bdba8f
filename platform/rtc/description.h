#pragma once
// A session description (SDP, RFC 8866) as WebRTC uses it (RFC 8829): the
// session, its media sections with their codecs and header extensions, and
// the transport attributes (ICE, DTLS fingerprint and role, candidates,
// BUNDLE). Read from text, edited, written back; a value type.
//
// Reading is forgiving where browsers are (unknown attributes are kept,
// lines that are not "x=..." are skipped and counted) and strict where a
// peer could make it costly: a description over kMaxSdpSize bytes or with
// more than kMaxMediaSections sections is refused.
#include "platform/rtc/candidate.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kvn::rtc {

struct CertificateFingerprint {
    enum class Algorithm { Sha1, Sha224, Sha256, Sha384, Sha512 };
    Algorithm algorithm = Algorithm::Sha256;
    std::string value;  // upper-case hex bytes joined by ":"

    // "sha-256" and so on; nullopt for an unknown name.
    static const char* algorithmName(Algorithm algorithm);
    static std::optional<Algorithm> algorithmFromName(std::string_view name);
    // Whether the value has as many well-formed bytes as the algorithm's digest.
    bool isValid() const;
    bool operator==(const CertificateFingerprint& other) const = default;
};

class Description {
public:
    enum class Type { Unspec, Offer, Answer, Pranswer, Rollback };
    // The DTLS role of a=setup (RFC 5763): actpass, passive (server), active (client).
    enum class Role { ActPass, Passive, Active };
    enum class Direction { Unknown, SendOnly, RecvOnly, SendRecv, Inactive };

    static constexpr size_t kMaxSdpSize = 1 << 20;
    static constexpr int kMaxMediaSections = 256;

    // One m= section: what audio/video and application sections share.
    class Entry {
    public:
        struct ExtMap {
            int id = 0;
            std::string uri;
            std::string attributes;  // what follows the URI, as written
            Direction direction = Direction::Unknown;
        };

        const std::string& type() const { return type_; }  // the m-line's media word
        const std::string& protocol() const { return protocol_; }
        const std::string& mid() const { return mid_; }
        void setMid(std::string mid) { mid_ = std::move(mid); }
        Direction direction() const { return direction_; }
        void setDirection(Direction direction) { direction_ = direction; }
        // A removed section is written with port 0: rejected in an answer.
        bool isRemoved() const { return removed_; }
        void markRemoved() { removed_ = true; }
        // Offered with port 0 and a=bundle-only inside the BUNDLE group (RFC
        // 8843 section 6): a live section that takes the bundle's transport
        // (written so again); a port-0 section outside the group stays removed.
        bool isBundleOnly() const { return bundleOnly_ && !removed_; }
        void setBundleOnly(bool only) { bundleOnly_ = only; }

        // Attributes the description does not read itself ("msid:...",
        // "rid:...", "ssrc-group:...", "rtcp-rsize"), without "a=".
        const std::vector<std::string>& attributes() const { return attributes_; }
        void addAttribute(std::string attribute);
        void removeAttribute(const std::string& attribute);  // every one equal to it

        std::vector<int> extIds() const;
        ExtMap* extMap(int id);
        const ExtMap* extMap(int id) const;
        // The id of the extension with that URI, 0 when it is not mapped.
        int extIdOf(std::string_view uri) const;
        void addExtMap(ExtMap map);
        void removeExtMap(int id);

        // Transport attributes of this section (a BUNDLE shares those of its first).
        const std::optional<std::string>& iceUfrag() const { return iceUfrag_; }
        const std::optional<std::string>& icePwd() const { return icePwd_; }
        void setIceCredentials(std::string ufrag, std::string pwd);
        const std::vector<std::string>& iceOptions() const { return iceOptions_; }
        void setIceOptions(std::vector<std::string> options) { iceOptions_ = std::move(options); }
        const std::vector<CertificateFingerprint>& fingerprints() const { return fingerprints_; }
        void setFingerprint(CertificateFingerprint fingerprint) { fingerprints_ = {std::move(fingerprint)}; }
        const std::optional<Role>& setup() const { return setup_; }
        void setSetup(Role role) { setup_ = role; }
        const std::vector<Candidate>& candidates() const { return candidates_; }
        void addCandidate(Candidate candidate);
        void clearCandidates() { candidates_.clear(); }
        bool endOfCandidates() const { return endOfCandidates_; }
        void setEndOfCandidates(bool ended) { endOfCandidates_ = ended; }
        bool rtcpMux() const { return rtcpMux_; }
        void setRtcpMux(bool on) { rtcpMux_ = on; }
        void clearTransport();

    protected:
        Entry(std::string type, std::string protocol, std::string mid, Direction direction);

        std::string type_;
        std::string protocol_;
        std::string mid_;
        Direction direction_ = Direction::Unknown;
        bool removed_ = false;
        bool bundleOnly_ = false;
        std::vector<std::string> attributes_;
        std::map<int, ExtMap> extMaps_;
        std::optional<std::string> iceUfrag_;
        std::optional<std::string> icePwd_;
        std::vector<std::string> iceOptions_;
        std::vector<CertificateFingerprint> fingerprints_;
        std::optional<Role> setup_;
        std::vector<Candidate> candidates_;
        bool endOfCandidates_ = false;
        bool rtcpMux_ = false;

        friend class Description;
        friend struct SdpReader;
    };

    // An audio or video section: RTP payload types and sources.
    class Media : public Entry {
    public:
        struct RtpMap {
            int payloadType = 0;
            std::string format;  // encoding name as written ("H264", "opus")
            int clockRate = 0;
            std::string encParams;  // channels for audio, "" when absent
            std::vector<std::string> rtcpFbs;  // "nack pli", "transport-cc", ...
            std::vector<std::string> fmtps;    // format parameter texts

            void addFeedback(std::string feedback);
            // Removes every feedback entry that contains the text.
            void removeFeedback(const std::string& text);
            void addParameter(std::string parameter);
            // Removes every fmtp text that contains the text.
            void removeParameter(const std::string& text);
        };
        struct SsrcEntry {
            uint32_t ssrc = 0;
            std::optional<std::string> cname;
            std::optional<std::string> msid;     // the media stream id
            std::optional<std::string> trackId;  // the msid's application data
            std::vector<std::string> others;     // further "ssrc:<n> <attr>" texts
        };

        // "video 9 UDP/TLS/RTP/SAVPF" or just "video".
        Media(const std::string& mline, std::string mid, Direction direction = Direction::SendOnly);
        // The m-line after "m=": "<type> <port> <protocol> <formats>".
        std::string description() const;

        std::vector<int> payloadTypes() const { return payloadTypes_; }
        // Written with port 0: removed, or no payload type left.
        bool isRejected() const { return isRemoved() || payloadTypes_.empty(); }
        bool hasPayloadType(int payloadType) const;
        RtpMap* rtpMap(int payloadType);  // nullptr when the type has no rtpmap
        const RtpMap* rtpMap(int payloadType) const;
        void addRtpMap(RtpMap map);
        void removeRtpMap(int payloadType);  // the format too

        void addSSRC(uint32_t ssrc, std::optional<std::string> name, std::optional<std::string> msid = std::nullopt,
                     std::optional<std::string> trackId = std::nullopt);
        void removeSSRC(uint32_t ssrc);
        void clearSSRCs() { ssrcs_.clear(); }
        bool hasSSRC(uint32_t ssrc) const;
        std::vector<uint32_t> getSSRCs() const;
        const std::vector<SsrcEntry>& ssrcEntries() const { return ssrcs_; }
        std::optional<std::string> getCNameForSsrc(uint32_t ssrc) const;

        int bitrate() const { return bitrate_; }  // b=AS in kbit/s, -1 when absent
        void setBitrate(int kbps) { bitrate_ = kbps; }

        // Codec helpers: an rtpmap with the usual feedback (NACK, PLI,
        // REMB for video) and the given fmtp.
        void addVideoCodec(int payloadType, const std::string& codec, std::optional<std::string> profile = std::nullopt);
        void addAudioCodec(int payloadType, const std::string& codec, std::optional<std::string> profile = std::nullopt);
        void addH264Codec(int payloadType, std::optional<std::string> profile =
                                               "profile-level-id=42e01f;packetization-mode=1;level-asymmetry-allowed=1");
        void addVP8Codec(int payloadType) { addVideoCodec(payloadType, "VP8"); }
        void addOpusCodec(int payloadType, std::optional<std::string> profile = "minptime=10;useinbandfec=1");

    private:
        std::vector<int> payloadTypes_;
        std::map<int, RtpMap> rtpMaps_;
        std::vector<SsrcEntry> ssrcs_;
        int bitrate_ = -1;

        friend class Description;
        friend struct SdpReader;
    };

    class Audio : public Media {
    public:
        explicit Audio(std::string mid = "audio", Direction direction = Direction::SendOnly);
    };
    class Video : public Media {
    public:
        explicit Video(std::string mid = "video", Direction direction = Direction::SendOnly);
    };

    // A data-channel section ("m=application ... webrtc-datachannel").
    class Application : public Entry {
    public:
        explicit Application(std::string mid = "data");
        Application(const std::string& mline, std::string mid);
        std::string description() const;
        bool isRejected() const { return isRemoved(); }  // written with port 0
        const std::vector<std::string>& formats() const { return formats_; }
        std::optional<uint16_t> sctpPort() const { return sctpPort_; }
        void setSctpPort(uint16_t port) { sctpPort_ = port; }
        std::optional<size_t> maxMessageSize() const { return maxMessageSize_; }
        void setMaxMessageSize(size_t size) { maxMessageSize_ = size; }

    private:
        std::vector<std::string> formats_;
        std::optional<uint16_t> sctpPort_;
        std::optional<size_t> maxMessageSize_;

        friend class Description;
        friend struct SdpReader;
    };

    // Reads the text; throws std::invalid_argument with the reason when it
    // cannot be read.
    explicit Description(const std::string& sdp, Type type = Type::Unspec, Role role = Role::ActPass);
    Description(const std::string& sdp, const std::string& typeString);

    Type type() const { return type_; }
    std::string typeString() const { return typeToString(type_); }
    void hintType(Type type);
    // The DTLS role: the first a=setup, else the role given at construction.
    Role role() const;
    // Sets the role and every section's a=setup.
    void setRole(Role role);

    // Transport values: the session's, else those of the first section
    // that has them (the BUNDLE's first section carries them).
    std::optional<std::string> iceUfrag() const;
    std::optional<std::string> icePwd() const;
    std::optional<CertificateFingerprint> fingerprint() const;
    std::vector<CertificateFingerprint> fingerprints() const;
    std::vector<std::string> iceOptions() const;
    bool iceLite() const { return iceLite_; }
    void setIceLite(bool lite) { iceLite_ = lite; }

    // The mids of the first a=group:BUNDLE (empty when there is none).
    const std::vector<std::string>& bundleMids() const { return bundleMids_; }
    void setBundleMids(std::vector<std::string> mids) { bundleMids_ = std::move(mids); }

    // Session-level attributes the description does not read itself.
    const std::vector<std::string>& attributes() const { return attributes_; }
    void addAttribute(std::string attribute);
    void removeAttribute(const std::string& attribute);

    // Candidates of every section, each with its section's mid.
    std::vector<Candidate> candidates() const;
    bool ended() const;  // a=end-of-candidates seen

    int mediaCount() const { return static_cast<int>(entries_.size()); }
    std::variant<Media*, Application*> media(int index);
    std::variant<const Media*, const Application*> media(int index) const;
    // The section of that mid, nullptr when none.
    Entry* entryByMid(const std::string& mid);
    const Entry* entryByMid(const std::string& mid) const;
    bool hasMid(const std::string& mid) const { return entryByMid(mid) != nullptr; }
    bool hasAudioOrVideo() const;
    bool hasApplication() const;
    int addMedia(Media media);
    int addMedia(Application application);

    // The o= line's session id (random when the text had none).
    const std::string& sessionId() const { return sessionId_; }
    // The first s= line's name as read ("-" from most peers); written as "-".
    const std::string& sessionName() const { return sessionName_; }

    // Lines of the text that were not "x=..." and were skipped.
    int skippedLines() const { return skippedLines_; }

    std::string generateSdp(std::string_view eol = "\r\n") const;
    operator std::string() const { return generateSdp(); }

    static std::string typeToString(Type type);
    static Type stringToType(const std::string& text);
    static const char* directionName(Direction direction);  // "sendrecv", ... ("" for Unknown)

private:
    Description() = default;

    Type type_ = Type::Unspec;
    Role role_ = Role::ActPass;
    std::string sessionId_;
    std::string sessionName_;
    uint64_t sessionVersion_ = 0;
    bool iceLite_ = false;
    std::vector<std::string> bundleMids_;
    std::vector<std::string> attributes_;
    // Transport attributes written at session level (read there).
    std::optional<std::string> iceUfrag_;
    std::optional<std::string> icePwd_;
    std::vector<std::string> iceOptions_;
    std::vector<CertificateFingerprint> fingerprints_;
    std::vector<std::variant<Media, Application>> entries_;
    int skippedLines_ = 0;

    friend struct SdpReader;
};

}  // namespace kvn::rtc

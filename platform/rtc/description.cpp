// The description's model: its sections and their accessors. Reading the
// text is sdp_reader.cpp, writing it sdp_writer.cpp.
#include "platform/rtc/description.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace kvn::rtc {
namespace {

// The names must stay in lower case, as algorithmFromName lowers only its argument. `bytes` is the
// length of the digest, from which isValid derives the length of its text.
struct FingerprintAlgorithm {
    CertificateFingerprint::Algorithm algorithm;
    const char* name;
    size_t bytes;
};
constexpr FingerprintAlgorithm kFingerprintAlgorithms[] = {
    {CertificateFingerprint::Algorithm::Sha1, "sha-1", 20},
    {CertificateFingerprint::Algorithm::Sha224, "sha-224", 28},
    {CertificateFingerprint::Algorithm::Sha256, "sha-256", 32},
    {CertificateFingerprint::Algorithm::Sha384, "sha-384", 48},
    {CertificateFingerprint::Algorithm::Sha512, "sha-512", 64},
};

struct TypeName {
    Description::Type type;
    const char* name;
};
constexpr TypeName kTypeNames[] = {
    {Description::Type::Unspec, "unspec"},   {Description::Type::Offer, "offer"},
    {Description::Type::Answer, "answer"},   {Description::Type::Pranswer, "pranswer"},
    {Description::Type::Rollback, "rollback"},
};

struct DirectionName {
    Description::Direction direction;
    const char* name;
};
// Direction::Unknown has no row, so directionName gives an empty string for it.
constexpr DirectionName kDirectionNames[] = {
    {Description::Direction::SendOnly, "sendonly"},
    {Description::Direction::RecvOnly, "recvonly"},
    {Description::Direction::SendRecv, "sendrecv"},
    {Description::Direction::Inactive, "inactive"},
};

// The cast matters: isxdigit is undefined for a negative char.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

// ---- CertificateFingerprint

const char* CertificateFingerprint::algorithmName(Algorithm algorithm)
{
    for (const FingerprintAlgorithm& row : kFingerprintAlgorithms)
        if (row.algorithm == algorithm)
            return row.name;
    return "sha-256";
}

std::optional<CertificateFingerprint::Algorithm> CertificateFingerprint::algorithmFromName(std::string_view name)
{
    for (const FingerprintAlgorithm& row : kFingerprintAlgorithms) {
        const std::string_view known = row.name;
        // Sizes are compared first because std::equal takes its length from `known` and would read
        // past the end of a shorter name. "SHA-256" matches "sha-256".
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(),
                       [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
            return row.algorithm;
    }
    return std::nullopt;
}

// Expects two hex digits per byte with colons between them: 32 bytes of SHA-256 make 32 * 3 - 1 =
// 95 characters. An algorithm without a row leaves `bytes` at 0, and the subtraction wraps to the
// largest size_t, which no value's length equals.
bool CertificateFingerprint::isValid() const
{
    size_t bytes = 0;
    for (const FingerprintAlgorithm& row : kFingerprintAlgorithms)
        if (row.algorithm == algorithm)
            bytes = row.bytes;
    if (value.size() != bytes * 3 - 1)
        return false;
    for (size_t i = 0; i < value.size(); ++i) {
        // Each byte takes three places, so the colons stand at 2, 5, 8 and so on.
        const bool separator = i % 3 == 2;
        if (separator ? value[i] != ':' : !isHex(value[i]))
            return false;
    }
    return true;
}

// ---- Entry

Description::Entry::Entry(std::string type, std::string protocol, std::string mid, Direction direction)
    : type_(std::move(type)), protocol_(std::move(protocol)), mid_(std::move(mid)), direction_(direction)
{
}

void Description::Entry::addAttribute(std::string attribute)
{
    attributes_.push_back(std::move(attribute));
}

// Removes every attribute equal to the whole text; a prefix or a name alone does not match.
void Description::Entry::removeAttribute(const std::string& attribute)
{
    std::erase(attributes_, attribute);
}

// A copy of the ids, so a caller can remove maps while walking it.
std::vector<int> Description::Entry::extIds() const
{
    std::vector<int> ids;
    for (const auto& [id, map] : extMaps_)
        ids.push_back(id);
    return ids;
}

// The pointer leads into the stored map, so changes through it change the section. It must not be
// used after removeExtMap for that id.
Description::Entry::ExtMap* Description::Entry::extMap(int id)
{
    auto found = extMaps_.find(id);
    return found == extMaps_.end() ? nullptr : &found->second;
}

const Description::Entry::ExtMap* Description::Entry::extMap(int id) const
{
    auto found = extMaps_.find(id);
    return found == extMaps_.end() ? nullptr : &found->second;
}

// Returns 0 when the URI is not mapped; RTP header extensions reserve that id for padding, so it
// cannot be mistaken for a usable one.
int Description::Entry::extIdOf(std::string_view uri) const
{
    for (const auto& [id, map] : extMaps_)
        if (map.uri == uri)
            return id;
    return 0;
}

// A map already stored under the same id is replaced.
void Description::Entry::addExtMap(ExtMap map)
{
    const int id = map.id;
    extMaps_[id] = std::move(map);
}

void Description::Entry::removeExtMap(int id)
{
    extMaps_.erase(id);
}

void Description::Entry::setIceCredentials(std::string ufrag, std::string pwd)
{
    iceUfrag_ = std::move(ufrag);
    icePwd_ = std::move(pwd);
}

// The candidate takes this section's mid unless it came with its own, so it can still be matched
// to its section after Description::candidates() has put all sections in one list.
void Description::Entry::addCandidate(Candidate candidate)
{
    candidate.hintMid(mid_);
    candidates_.push_back(std::move(candidate));
}

// Drops what belongs to ICE and DTLS in this section. The mid, direction, attributes and header
// extensions stay, and so do values held by the description itself, which its getters go on
// returning.
void Description::Entry::clearTransport()
{
    iceUfrag_.reset();
    icePwd_.reset();
    iceOptions_.clear();
    fingerprints_.clear();
    setup_.reset();
    candidates_.clear();
    endOfCandidates_ = false;
}

// ---- Media

void Description::Media::RtpMap::addFeedback(std::string feedback)
{
    if (std::find(rtcpFbs.begin(), rtcpFbs.end(), feedback) == rtcpFbs.end())
        rtcpFbs.push_back(std::move(feedback));
}

// Matches a part of the entry: removing "nack" takes "nack pli" away too, while "nack pli" leaves
// a plain "nack" in place.
void Description::Media::RtpMap::removeFeedback(const std::string& text)
{
    std::erase_if(rtcpFbs, [&](const std::string& entry) { return entry.find(text) != std::string::npos; });
}

void Description::Media::RtpMap::addParameter(std::string parameter)
{
    fmtps.push_back(std::move(parameter));
}

// An entry goes as a whole: if one string holds several parameters, a match on one of them removes
// them all.
void Description::Media::RtpMap::removeParameter(const std::string& text)
{
    std::erase_if(fmtps, [&](const std::string& entry) { return entry.find(text) != std::string::npos; });
}

// For "video 9 UDP/TLS/RTP/SAVPF 96" the spaces at 5, 7 and 25 give the type "video" and the 17
// characters from 8 on as the protocol. A line of one word, as Audio and Video pass, keeps the
// default protocol.
Description::Media::Media(const std::string& mline, std::string mid, Direction direction)
    : Entry({}, "UDP/TLS/RTP/SAVPF", std::move(mid), direction)
{
    const size_t space = mline.find(' ');
    type_ = mline.substr(0, space);
    if (space == std::string::npos)
        return;
    // "<type> <port> <protocol> ..." (the port and formats are not kept).
    const size_t protocolStart = mline.find(' ', space + 1);
    if (protocolStart == std::string::npos)
        return;
    const size_t protocolEnd = mline.find(' ', protocolStart + 1);
    protocol_ = mline.substr(protocolStart + 1, protocolEnd == std::string::npos ? std::string::npos
                                                                                 : protocolEnd - protocolStart - 1);
}

bool Description::Media::hasPayloadType(int payloadType) const
{
    return std::find(payloadTypes_.begin(), payloadTypes_.end(), payloadType) != payloadTypes_.end();
}

Description::Media::RtpMap* Description::Media::rtpMap(int payloadType)
{
    auto found = rtpMaps_.find(payloadType);
    return found == rtpMaps_.end() ? nullptr : &found->second;
}

const Description::Media::RtpMap* Description::Media::rtpMap(int payloadType) const
{
    auto found = rtpMaps_.find(payloadType);
    return found == rtpMaps_.end() ? nullptr : &found->second;
}

// Keeps payloadTypes_ and rtpMaps_ in step. A new payload type goes to the end of the list; a
// known one keeps its place and only its map is replaced.
void Description::Media::addRtpMap(RtpMap map)
{
    if (!hasPayloadType(map.payloadType))
        payloadTypes_.push_back(map.payloadType);
    const int payloadType = map.payloadType;
    rtpMaps_[payloadType] = std::move(map);
}

// Both containers must lose the entry, or hasPayloadType and rtpMap would disagree.
void Description::Media::removeRtpMap(int payloadType)
{
    std::erase(payloadTypes_, payloadType);
    rtpMaps_.erase(payloadType);
}

void Description::Media::addSSRC(uint32_t ssrc, std::optional<std::string> name, std::optional<std::string> msid,
                                 std::optional<std::string> trackId)
{
    // Keeps one entry per SSRC. Adding a known one again moves it to the end and replaces all its
    // fields, so a name left out in the second call is lost.
    removeSSRC(ssrc);
    SsrcEntry entry;
    entry.ssrc = ssrc;
    entry.cname = std::move(name);
    entry.msid = std::move(msid);
    entry.trackId = std::move(trackId);
    ssrcs_.push_back(std::move(entry));
}

void Description::Media::removeSSRC(uint32_t ssrc)
{
    std::erase_if(ssrcs_, [ssrc](const SsrcEntry& entry) { return entry.ssrc == ssrc; });
}

bool Description::Media::hasSSRC(uint32_t ssrc) const
{
    return std::any_of(ssrcs_.begin(), ssrcs_.end(), [ssrc](const SsrcEntry& entry) { return entry.ssrc == ssrc; });
}

std::vector<uint32_t> Description::Media::getSSRCs() const
{
    std::vector<uint32_t> out;
    for (const SsrcEntry& entry : ssrcs_)
        out.push_back(entry.ssrc);
    return out;
}

// Empty in two cases: the SSRC is not listed, or it is listed without a cname. hasSSRC tells them
// apart.
std::optional<std::string> Description::Media::getCNameForSsrc(uint32_t ssrc) const
{
    for (const SsrcEntry& entry : ssrcs_)
        if (entry.ssrc == ssrc)
            return entry.cname;
    return std::nullopt;
}

// Gives the codec the 90 kHz clock usual for video over RTP and three kinds of RTCP feedback. The
// profile, if there is one, becomes a format parameter as it stands. Reusing a payload type
// replaces its earlier map.
void Description::Media::addVideoCodec(int payloadType, const std::string& codec, std::optional<std::string> profile)
{
    RtpMap map;
    map.payloadType = payloadType;
    map.format = codec;
    map.clockRate = 90000;
    map.rtcpFbs = {"nack", "nack pli", "goog-remb"};
    if (profile)
        map.fmtps.push_back(*profile);
    addRtpMap(std::move(map));
}

// The 48000 Hz clock and two channels are what RTP prescribes for Opus, whatever the sound really
// has. Another codec with a different clock needs its own RtpMap through addRtpMap.
void Description::Media::addAudioCodec(int payloadType, const std::string& codec, std::optional<std::string> profile)
{
    RtpMap map;
    map.payloadType = payloadType;
    map.format = codec;
    map.clockRate = 48000;
    map.encParams.assign(1, '2');  // stereo (assigned so, for GCC 12's overflow warning)
    if (profile)
        map.fmtps.push_back(*profile);
    addRtpMap(std::move(map));
}

void Description::Media::addH264Codec(int payloadType, std::optional<std::string> profile)
{
    addVideoCodec(payloadType, "H264", std::move(profile));
}

void Description::Media::addOpusCodec(int payloadType, std::optional<std::string> profile)
{
    addAudioCodec(payloadType, "opus", std::move(profile));
}

Description::Audio::Audio(std::string mid, Direction direction) : Media("audio", std::move(mid), direction)
{
}

Description::Video::Video(std::string mid, Direction direction) : Media("video", std::move(mid), direction)
{
}

// ---- Application

Description::Application::Application(std::string mid)
    : Entry("application", "UDP/DTLS/SCTP", std::move(mid), Direction::Unknown), formats_{"webrtc-datachannel"}
{
}

// The delegated constructor sets the defaults first, and each is replaced only if the line has
// that word. "application 9 UDP/DTLS/SCTP webrtc-datachannel" gives four words: 0 is the type, 2
// the protocol, and 3 onwards the formats. The port is not kept.
Description::Application::Application(const std::string& mline, std::string mid) : Application(std::move(mid))
{
    // "<type> <port> <protocol> <formats...>"
    std::vector<std::string> words;
    size_t start = 0;
    while (start <= mline.size()) {
        const size_t end = mline.find(' ', start);
        const std::string word = mline.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Doubled or trailing spaces give empty words, which would shift the positions used below.
        if (!word.empty())
            words.push_back(word);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (!words.empty())
        type_ = words[0];
    if (words.size() > 2)
        protocol_ = words[2];
    if (words.size() > 3)
        formats_.assign(words.begin() + 3, words.end());
}

// ---- Description

Description::Description(const std::string& sdp, const std::string& typeString)
    : Description(sdp, stringToType(typeString))
{
}

// Fills in a missing type only; a type already known is not overridden.
void Description::hintType(Type type)
{
    if (type_ == Type::Unspec)
        type_ = type;
}

namespace {

// Lets the methods below treat both kinds of section alike. The written return type is needed:
// without it the lambda would return copies of two different types, which std::visit does not
// accept.
const Description::Entry& entryOf(const std::variant<Description::Media, Description::Application>& entry)
{
    return std::visit([](const auto& e) -> const Description::Entry& { return e; }, entry);
}

Description::Entry& entryOf(std::variant<Description::Media, Description::Application>& entry)
{
    return std::visit([](auto& e) -> Description::Entry& { return e; }, entry);
}

}  // namespace

// The first section with a setup value decides, and role_ serves only when none has one. This
// order is the reverse of the ICE and fingerprint getters, which ask the description's own value
// first.
Description::Role Description::role() const
{
    for (const auto& entry : entries_)
        if (entryOf(entry).setup_)
            return *entryOf(entry).setup_;
    return role_;
}

// Sets the sections too, since role() would otherwise go on returning an old value from one of
// them.
void Description::setRole(Role role)
{
    role_ = role;
    for (auto& entry : entries_)
        entryOf(entry).setup_ = role;
}

// The description's own value comes first, then that of the first section that has one.
std::optional<std::string> Description::iceUfrag() const
{
    if (iceUfrag_)
        return iceUfrag_;
    for (const auto& entry : entries_)
        if (entryOf(entry).iceUfrag_)
            return entryOf(entry).iceUfrag_;
    return std::nullopt;
}

std::optional<std::string> Description::icePwd() const
{
    if (icePwd_)
        return icePwd_;
    for (const auto& entry : entries_)
        if (entryOf(entry).icePwd_)
            return entryOf(entry).icePwd_;
    return std::nullopt;
}

// The list comes whole from one place, the description or a single section; lists from several
// sections are not merged.
std::vector<CertificateFingerprint> Description::fingerprints() const
{
    if (!fingerprints_.empty())
        return fingerprints_;
    for (const auto& entry : entries_)
        if (!entryOf(entry).fingerprints_.empty())
            return entryOf(entry).fingerprints_;
    return {};
}

std::optional<CertificateFingerprint> Description::fingerprint() const
{
    const std::vector<CertificateFingerprint> all = fingerprints();
    if (all.empty())
        return std::nullopt;
    return all.front();
}

std::vector<std::string> Description::iceOptions() const
{
    if (!iceOptions_.empty())
        return iceOptions_;
    for (const auto& entry : entries_)
        if (!entryOf(entry).iceOptions_.empty())
            return entryOf(entry).iceOptions_;
    return {};
}

void Description::addAttribute(std::string attribute)
{
    attributes_.push_back(std::move(attribute));
}

void Description::removeAttribute(const std::string& attribute)
{
    std::erase(attributes_, attribute);
}

// Copies, in section order; editing them leaves the description as it was.
std::vector<Candidate> Description::candidates() const
{
    std::vector<Candidate> out;
    for (const auto& entry : entries_)
        for (const Candidate& candidate : entryOf(entry).candidates_)
            out.push_back(candidate);
    return out;
}

// One section marked as complete is enough, even if others are not.
bool Description::ended() const
{
    return std::any_of(entries_.begin(), entries_.end(),
                       [](const auto& entry) { return entryOf(entry).endOfCandidates_; });
}

// The index is the section's position, as returned by addMedia. The pointer leads into the
// description, so changes through it are kept.
std::variant<Description::Media*, Description::Application*> Description::media(int index)
{
    if (index < 0 || index >= mediaCount())
        throw std::out_of_range("Media index out of range");
    auto& entry = entries_[static_cast<size_t>(index)];
    if (auto* media = std::get_if<Media>(&entry))
        return media;
    // With Media ruled out, the entry can only be an Application, so std::get finds it.
    return &std::get<Application>(entry);
}

std::variant<const Description::Media*, const Description::Application*> Description::media(int index) const
{
    if (index < 0 || index >= mediaCount())
        throw std::out_of_range("Media index out of range");
    const auto& entry = entries_[static_cast<size_t>(index)];
    if (const auto* media = std::get_if<Media>(&entry))
        return media;
    return &std::get<Application>(entry);
}

// Null when no section has this mid; if several share it, the first is returned.
Description::Entry* Description::entryByMid(const std::string& mid)
{
    for (auto& entry : entries_)
        if (entryOf(entry).mid_ == mid)
            return &entryOf(entry);
    return nullptr;
}

const Description::Entry* Description::entryByMid(const std::string& mid) const
{
    for (const auto& entry : entries_)
        if (entryOf(entry).mid_ == mid)
            return &entryOf(entry);
    return nullptr;
}

// A removed section may still be in the list and hold its index, so being present is not enough to
// count.
bool Description::hasAudioOrVideo() const
{
    return std::any_of(entries_.begin(), entries_.end(), [](const auto& entry) {
        return std::holds_alternative<Media>(entry) && !std::get<Media>(entry).isRemoved();
    });
}

bool Description::hasApplication() const
{
    return std::any_of(entries_.begin(), entries_.end(), [](const auto& entry) {
        return std::holds_alternative<Application>(entry) && !std::get<Application>(entry).isRemoved();
    });
}

int Description::addMedia(Media media)
{
    // Checked before anything is added, so a refused section leaves the description unchanged.
    if (mediaCount() >= kMaxMediaSections)
        throw std::length_error("Too many media sections");
    entries_.emplace_back(std::move(media));
    // The new section is the last one, so this is its index for media().
    return mediaCount() - 1;
}

int Description::addMedia(Application application)
{
    if (mediaCount() >= kMaxMediaSections)
        throw std::length_error("Too many media sections");
    entries_.emplace_back(std::move(application));
    return mediaCount() - 1;
}

std::string Description::typeToString(Type type)
{
    for (const TypeName& row : kTypeNames)
        if (row.type == type)
            return row.name;
    return "unspec";
}

// The match is exact, including case. An unknown word gives Unspec, which hintType can still
// replace later.
Description::Type Description::stringToType(const std::string& text)
{
    for (const TypeName& row : kTypeNames)
        if (text == row.name)
            return row.type;
    return Type::Unspec;
}

// The empty string stands for a direction without a row, such as the Unknown that an Application
// section starts with.
const char* Description::directionName(Direction direction)
{
    for (const DirectionName& row : kDirectionNames)
        if (row.direction == direction)
            return row.name;
    return "";
}

}  // namespace kvn::rtc

#include "model/json.h"

#include "model/beside_gui.h"
#include "model/utf8_text.h"

#include <QtGlobal>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kvn {

namespace {
const Json& nullJson()
{
    static const Json value;
    return value;
}

const Json& noMembers()
{
    static const Json value = Json::object();
    return value;
}

// nlohmann's own document builder, stopped at the first object or array
// past kMaxJsonDepth: the parser is iterative, and no tree deeper than the
// limit is ever built, copied or dumped (those recurse).
class DepthLimitedDom : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;
    using Base::Base;

    bool start_object(std::size_t size) { return deeper() && Base::start_object(size); }
    bool start_array(std::size_t size) { return deeper() && Base::start_array(size); }
    bool end_object()
    {
        --depth_;
        return Base::end_object();
    }
    bool end_array()
    {
        --depth_;
        return Base::end_array();
    }

private:
    bool deeper() { return ++depth_ <= kMaxJsonDepth; }
    int depth_ = 0;
};

// The depth-limited builder that also holds a document to its limits: a
// frame for each open array and object, from which the arrays a count's
// path leads to are known as they start.
class LimitedDom : public DepthLimitedDom {
public:
    LimitedDom(Json& result, bool exceptions, const JsonLimits& limits)
        : DepthLimitedDom(result, exceptions), limits_(limits), all_(limits.counts.size(), 0)
    {
    }

    bool null() { return value() && DepthLimitedDom::null(); }
    bool boolean(bool v) { return value() && DepthLimitedDom::boolean(v); }
    bool number_integer(Json::number_integer_t v) { return value() && DepthLimitedDom::number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return value() && DepthLimitedDom::number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return value() && DepthLimitedDom::number_float(v, s); }
    bool string(Json::string_t& v)
    {
        return value(kHeapBytes + heapOf(v)) && DepthLimitedDom::string(v);
    }
    bool binary(Json::binary_t& v) { return value(kHeapBytes + v.size()) && DepthLimitedDom::binary(v); }
    bool key(Json::string_t& k)
    {
        if (!frames_.empty())
            frames_.back().key = k;
        take(kMemberBytes + heapOf(k));
        return DepthLimitedDom::key(k);
    }
    bool start_object(std::size_t size) { return value(kHeapBytes) && open(false) && DepthLimitedDom::start_object(size); }
    bool start_array(std::size_t size) { return value(kHeapBytes) && open(true) && DepthLimitedDom::start_array(size); }
    bool end_object() { return close() && DepthLimitedDom::end_object(); }
    bool end_array() { return close() && DepthLimitedDom::end_array(); }

    const std::optional<JsonLimitReached>& reached() const { return reached_; }
    bool quitting() const { return quitting_; }

private:
    struct Frame {
        bool array = false;
        std::string name;          // the member it is the value of; an array's elements: their array's
        std::string key;           // an object's member being read
        std::size_t elements = 0;  // an array's so far
        int count = -1;            // the count it is an array of
    };

    // What values take, as the limits' `take` is told it: a value in its
    // array (room for twice as many), a member's node in its object beside
    // its key, what a text, an object or an array holds on the heap.
    static constexpr std::size_t kValueBytes = 2 * sizeof(Json);
    static constexpr std::size_t kMemberBytes = 96;
    static constexpr std::size_t kHeapBytes = 64;
    static std::size_t heapOf(const Json::string_t& text) { return text.size() < 16 ? 0 : text.size() + 1; }

    // Told in parts, so that a document of small values costs few calls.
    void take(std::size_t bytes)
    {
        if (!limits_.take)
            return;
        pending_ += bytes;
        if (pending_ >= (std::size_t(64) << 10)) {
            limits_.take(pending_);
            pending_ = 0;
        }
    }

    // One value more: in all, and as an element of a counted array.
    bool value(std::size_t heap = 0)
    {
        take(kValueBytes + heap);
        if (++values_ > limits_.mostValues && limits_.mostValues)
            return stop(-1, false, values_);
        if ((values_ & 0xFFFF) == 0 && readersStopping()) {
            quitting_ = true;
            return false;
        }
        if (frames_.empty() || !frames_.back().array)
            return true;
        Frame& array = frames_.back();
        ++array.elements;
        if (array.count < 0)
            return true;
        const JsonCount& count = limits_.counts[std::size_t(array.count)];
        if (array.elements > count.mostEach)
            return stop(array.count, false, array.elements);
        if (++all_[std::size_t(array.count)] > count.mostAll)
            return stop(array.count, true, all_[std::size_t(array.count)]);
        return true;
    }

    bool open(bool array)
    {
        Frame frame{.array = array};
        if (!frames_.empty())
            frame.name = frames_.back().array ? frames_.back().name : frames_.back().key;
        if (array)
            frame.count = countOf(frame.name);
        frames_.push_back(std::move(frame));
        return true;
    }

    bool close()
    {
        if (!frames_.empty())
            frames_.pop_back();
        return true;
    }

    // The count whose path ends at an array named `name` opening now.
    int countOf(const std::string& name) const
    {
        for (std::size_t c = 0; c < limits_.counts.size(); ++c) {
            const std::vector<std::string>& path = limits_.counts[c].path;
            if (path.empty() || path.back() != name)
                continue;
            // Up the frames: each earlier name of the path is an array holding the one below.
            std::size_t want = path.size() - 1;
            for (std::size_t f = frames_.size(); want > 0 && f-- > 0;)
                if (frames_[f].array && frames_[f].name == path[want - 1] && f + 1 < frames_.size() &&
                    !frames_[f + 1].array)
                    --want;
                else if (frames_[f].array)
                    break;
            if (want == 0)
                return int(c);
        }
        return -1;
    }

    bool stop(int count, bool all, std::size_t reached)
    {
        JsonLimitReached limit("the document holds more than the reader takes");
        limit.count = count;
        limit.all = all;
        limit.reached = reached;
        if (count >= 0) {
            // The element of each array on the way, the one counted last.
            for (std::size_t f = 0; f + 1 < frames_.size(); ++f)
                if (frames_[f].array && frames_[f].elements > 0)
                    limit.places.push_back(frames_[f].elements - 1);
        }
        reached_ = std::move(limit);
        return false;
    }

    const JsonLimits& limits_;
    std::vector<std::size_t> all_;
    std::vector<Frame> frames_;
    std::size_t values_ = 0;
    std::size_t pending_ = 0;
    std::optional<JsonLimitReached> reached_;
    bool quitting_ = false;
};

const std::string& tooDeepText()
{
    static const std::string text = "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return text;
}

// Parses into `result`; false when the document is too deep or (without
// exceptions) not valid.
bool parseInto(Json& result, std::string_view text, bool exceptions, JsonComments comments)
{
    DepthLimitedDom dom(result, exceptions);
    return Json::sax_parse(text.begin(), text.end(), &dom, Json::input_format_t::json, /*strict*/ true,
                           comments == JsonComments::Skipped);
}
// Where a value goes when its last holder lets it go; see setJsonValueRelease.
std::atomic<JsonValueRelease> valueRelease{nullptr};

void dropValue(Json* value)
{
    if (const JsonValueRelease release = valueRelease.load())
        release(*value);
    delete value;
}

std::shared_ptr<Json> held(Json value) { return std::shared_ptr<Json>(new Json(std::move(value)), dropValue); }

}  // namespace

JsonValue::JsonValue() = default;
JsonValue::JsonValue(const Json& value) : value_(held(value)) {}
JsonValue::JsonValue(Json&& value) : value_(held(std::move(value))) {}

void setJsonValueRelease(JsonValueRelease release) { valueRelease = release; }

JsonValue JsonValue::emptyObject() { return JsonValue(Json::object()); }

const Json& JsonValue::get() const { return value_ ? *value_ : nullJson(); }

Json& JsonValue::edit()
{
    if (!value_)
        value_ = held(Json());
    else if (value_.use_count() > 1)
        value_ = held(*value_);
    return *value_;
}

bool JsonValue::isNull() const { return get().is_null(); }
bool JsonValue::isObject() const { return get().is_object(); }

const Json& JsonValue::object() const { return isObject() ? get() : noMembers(); }

Json& JsonValue::editObject()
{
    Json& value = edit();
    if (!value.is_object())
        value = Json::object();
    return value;
}

bool JsonValue::is(const Watch& watched) const
{
    return value_ && !watched.expired() && !watched.owner_before(value_) && !value_.owner_before(watched);
}

namespace {
thread_local ReadTrail* innermostTrail = nullptr;
}  // namespace

ReadTrail::ReadTrail() : outer_(innermostTrail) { innermostTrail = this; }

ReadTrail::~ReadTrail() { innermostTrail = outer_; }

ReadTrail* ReadTrail::active() { return innermostTrail; }

void ReadTrail::enter(std::string_view key) { steps_.push_back({std::string(key), false}); }

void ReadTrail::enter(std::size_t index) { steps_.push_back({std::to_string(index), true}); }

void ReadTrail::noteWrong()
{
    Wrong wrong;
    for (const Step& step : steps_) {
        if (step.index)
            wrong.name += '[' + step.token + ']';
        else
            wrong.name += (wrong.name.empty() ? "" : ".") + step.token;
        wrong.pointer += '/';
        for (const char c : step.token)
            wrong.pointer += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    }
    wrong_.push_back(std::move(wrong));
}

bool operator==(const JsonValue& a, const JsonValue& b)
{
    return a.value_ == b.value_ || a.get() == b.get();
}

Json parseJson(std::string_view text, JsonComments comments)
{
    Json result;
    // Every fault but the depth throws from the builder itself.
    if (!parseInto(result, text, true, comments))
        throw std::runtime_error(tooDeepText());
    return result;
}

Json parseJson(std::string_view text, const JsonLimits& limits)
{
    Json result;
    LimitedDom dom(result, true, limits);
    if (!Json::sax_parse(text.begin(), text.end(), &dom, Json::input_format_t::json, /*strict*/ true, false)) {
        if (dom.reached())
            throw *dom.reached();
        throw std::runtime_error(dom.quitting() ? "Kavren is quitting" : tooDeepText());
    }
    return result;
}

Json tryParseJson(std::string_view text, JsonComments comments)
{
    Json result;
    if (!parseInto(result, text, false, comments))
        return Json(Json::value_t::discarded);
    return result;
}

namespace {

// The code unit of the four hex digits at `at`, or -1.
int hexUnit(std::string_view text, std::size_t at)
{
    if (at + 4 > text.size())
        return -1;
    int unit = 0;
    for (std::size_t k = at; k < at + 4; ++k) {
        const char c = text[k];
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isHighSurrogate(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// `text` with each escape of a lone surrogate replaced by "\ufffd".
std::string withoutLoneSurrogates(std::string_view text, std::size_t& repaired)
{
    std::string out;
    out.reserve(text.size());
    bool inText = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '"')
            inText = !inText;
        if (!inText || c != '\\') {
            out += c;
            ++i;
            continue;
        }
        // An escape: "\uXXXX" is judged, any other is copied whole.
        const int unit = i + 1 < text.size() && text[i + 1] == 'u' ? hexUnit(text, i + 2) : -1;
        const bool paired = isHighSurrogate(unit) && i + 7 < text.size() && text[i + 6] == '\\' &&
                            text[i + 7] == 'u' && isLowSurrogate(hexUnit(text, i + 8));
        if (paired) {
            out.append(text.substr(i, 12));
            i += 12;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            out += "\\ufffd";
            ++repaired;
            i += 6;
        } else {
            out.append(text.substr(i, 2));
            i += 2;
        }
    }
    return out;
}

}  // namespace

std::string repairedJsonText(std::string_view text, std::size_t& repaired)
{
    std::string valid = validUtf8(text, repaired);
    // Most documents escape nothing past ASCII: no copy for them.
    if (valid.find("\\u") == std::string::npos)
        return valid;
    return withoutLoneSurrogates(valid, repaired);
}

int jsonDepth(const Json& value)
{
    std::vector<std::pair<const Json*, int>> open{{&value, 0}};
    int deepest = 0;
    while (!open.empty()) {
        const auto [at, above] = open.back();
        open.pop_back();
        if (!at->is_structured())
            continue;
        deepest = std::max(deepest, above + 1);
        for (const Json& child : *at)
            open.emplace_back(&child, above + 1);
    }
    return deepest;
}

std::size_t jsonValueCount(const Json& value)
{
    std::size_t count = 0;
    std::vector<const Json*> open{&value};
    while (!open.empty()) {
        const Json* at = open.back();
        open.pop_back();
        ++count;
        if (at->is_structured())
            for (const Json& child : *at)
                open.push_back(&child);
    }
    return count;
}

std::size_t jsonEscapedSize(std::string_view text)
{
    std::size_t size = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' || c == '\t')
            size += 2;
        else if (byte < 0x20)
            size += 6;  // backslash, "u" and four hex digits
        else
            ++size;
    }
    return size;
}

namespace {

// nlohmann's code for a text that is not UTF-8 while it dumps.
constexpr int kInvalidUtf8Error = 316;

// Repairs every text of `value` (member names too) that is not UTF-8, and
// logs where: the first few places by their JSON pointer, then a count.
void repairTexts(Json& value)
{
    constexpr int kPlacesLogged = 8;
    int repaired = 0;
    const auto note = [&repaired](const std::string& where) {
        if (++repaired <= kPlacesLogged)
            qWarning("json: the text at \"%s\" is not UTF-8: written with U+FFFD in place of its bad bytes",
                     validUtf8(where).c_str());
    };
    std::vector<std::pair<Json*, std::string>> open{{&value, std::string()}};
    while (!open.empty()) {
        auto [at, where] = std::move(open.back());
        open.pop_back();
        if (at->is_string()) {
            std::string& text = at->get_ref<std::string&>();
            if (!isValidUtf8(text)) {
                text = validUtf8(text);
                note(where);
            }
        } else if (at->is_object()) {
            // Names are the map's keys: a bad one is put back under its repair
            // (a later member wins when two repair alike).
            std::vector<std::string> bad;
            for (auto it = at->begin(); it != at->end(); ++it)
                if (!isValidUtf8(it.key()))
                    bad.push_back(it.key());
            for (const std::string& name : bad) {
                Json member = std::move((*at)[name]);
                at->erase(name);
                (*at)[validUtf8(name)] = std::move(member);
                note(where + "/" + name);
            }
            for (auto it = at->begin(); it != at->end(); ++it)
                open.emplace_back(&it.value(), where + "/" + it.key());
        } else if (at->is_array()) {
            for (std::size_t i = 0; i < at->size(); ++i)
                open.emplace_back(&(*at)[i], where + "/" + std::to_string(i));
        }
    }
    if (repaired > kPlacesLogged)
        qWarning("json: %d texts in all were not UTF-8 and are written repaired", repaired);
}

}  // namespace

std::string dumpJson(const Json& value, int indent)
{
    try {
        return value.dump(indent, ' ', /*ensure_ascii*/ false, Json::error_handler_t::strict);
    } catch (const Json::type_error& e) {
        if (e.id != kInvalidUtf8Error)
            throw;
    }
    // One bad text never keeps the rest of a document from being written.
    Json copy = value;
    repairTexts(copy);
    return copy.dump(indent, ' ', /*ensure_ascii*/ false, Json::error_handler_t::strict);
}

}  // namespace kvn

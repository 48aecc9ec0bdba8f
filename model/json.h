#pragma once
// The model's light JSON header: forward declarations only, safe to include
// anywhere. Record .cpp files include model/json_fields.h for the mapping.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <nlohmann/json_fwd.hpp>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

using Json = nlohmann::json;

// Declares the reader and writer pair of a record type (defined with
// KVN_RECORD in the record's .cpp).
#define KVN_DECLARE_RECORD(Type)                 \
    void to_json(::kvn::Json& j, const Type& r); \
    void from_json(const ::kvn::Json& j, Type& r)

// A free JSON value held by a record ("ext", "params"). Copies share the
// value until one of them edits it, so copying a record stays cheap.
class JsonValue {
public:
    JsonValue();  // null
    JsonValue(const Json& value);
    JsonValue(Json&& value);
    static JsonValue emptyObject();  // {} without the full JSON header

    const Json& get() const;
    Json& edit();  // unshares first
    bool isNull() const;
    bool isObject() const;

    // For values used as objects ("ext", "params", options): a null or
    // non-object value reads as an empty object, and editing makes it one.
    const Json& object() const;
    Json& editObject();

    friend bool operator==(const JsonValue& a, const JsonValue& b);

    // A watch on this very value that does not share it (so edits stay in
    // place): whether a value is still the one watched, not a copy nor a
    // value unshared by an edit since. O(1).
    using Watch = std::weak_ptr<const Json>;
    Watch watch() const { return value_; }
    bool is(const Watch& watched) const;

private:
    std::shared_ptr<Json> value_;
};

// Called with a JsonValue's value as its last holder lets it go, before it
// is freed; it may move the value out to free it elsewhere. None unless
// set (model/free_beside.h sets one at start-up). Any thread.
using JsonValueRelease = void (*)(Json& value);
void setJsonValueRelease(JsonValueRelease release);

// Deepest nesting the one JSON reader accepts; deeper documents are
// refused while they are read, before any of them is built.
inline constexpr int kMaxJsonDepth = 512;

// Comments ("//", "/* */") are an error, or skipped as white space.
enum class JsonComments { Refused, Skipped };

// The one JSON reader of the program: every file and body goes through it.
// Parses one whole document strictly (nothing after the value, at most
// kMaxJsonDepth levels). Throws a std::exception with a clear text
// (nlohmann's parse_error for a syntax fault).
Json parseJson(std::string_view text, JsonComments comments = JsonComments::Refused);

// What a document may hold, counted while it is read, before any of it is
// built: its values in all, and the elements of the arrays a path of
// member names leads to (array levels between them passed through:
// {"inputs", "triggers"} counts every inputs[i].triggers, wherever the
// "inputs" array stands), each array alone and all of them together.
struct JsonCount {
    std::vector<std::string> path;
    std::size_t mostEach = 0;
    std::size_t mostAll = 0;
};
struct JsonLimits {
    std::size_t mostValues = 0;  // 0: any number
    std::vector<JsonCount> counts;
    // Told the memory the values about to be built take (an estimate, in
    // parts of about 64 KB); it throws to stop the read, which ends with
    // its exception.
    std::function<void(std::size_t bytes)> take;
};
// Thrown by the reader past a limit: which one and where, for the reader of
// the document to say in its own terms.
struct JsonLimitReached : std::runtime_error {
    using std::runtime_error::runtime_error;
    int count = -1;                     // into JsonLimits::counts; -1: the values in all
    bool all = false;                   // all the arrays of the count together, not one
    std::vector<std::size_t> places;    // the element of each array on the path, from the outside in
    std::size_t reached = 0;            // the value or element that passed the limit
};
// parseJson holding the document to `limits`.
Json parseJson(std::string_view text, const JsonLimits& limits);

// The same, answering a discarded value (is_discarded()) for any fault.
Json tryParseJson(std::string_view text, JsonComments comments = JsonComments::Refused);

// A document's text with what the strict reader refuses in its texts made
// good, as every other text is repaired: each ill-formed UTF-8 sequence
// (model/utf8_text.h) and each "\u" escape of a lone surrogate ("\ud800" with
// no "\udc00".."\udfff" after it, or a low one alone) becomes U+FFFD; every
// other byte stays. `repaired` counts the replacements. For documents
// without comments (a quote inside one would be taken for a text's).
std::string repairedJsonText(std::string_view text, std::size_t& repaired);

// How many levels of arrays and objects `value` nests (0 for a plain
// value), counted without recursion: what the reader would say of it.
int jsonDepth(const Json& value);

// The values `value` holds, itself included, counted without recursion:
// what the reader's mostValues counts of it.
std::size_t jsonValueCount(const Json& value);

// The bytes `text` takes between the quotes of a JSON string as dumpJson
// writes it (escapes counted): what a text adds to a file.
std::size_t jsonEscapedSize(std::string_view text);

// What a read of records (KVN_RECORD, readKey in model/json_fields.h) could
// not take, collected on this thread while a trail stands: each member of
// another JSON type than its field's, or null where a value is due, which
// left its field as it was. For a reader that must say what it left out
// and mend it (settings.json). Trails nest; the innermost collects.
class ReadTrail {
public:
    struct Wrong {
        std::string name;     // "web.port", "shortcuts[2].key"
        std::string pointer;  // the same as a JSON pointer: "/web/port"
    };

    ReadTrail();
    ~ReadTrail();
    ReadTrail(const ReadTrail&) = delete;
    ReadTrail& operator=(const ReadTrail&) = delete;

    const std::vector<Wrong>& wrong() const { return wrong_; }

    // For the readers: the member or element now read, and its fault.
    static ReadTrail* active();
    void enter(std::string_view key);
    void enter(std::size_t index);
    void leave() { steps_.pop_back(); }
    void noteWrong();

private:
    struct Step {
        std::string token;
        bool index = false;
    };
    ReadTrail* outer_ = nullptr;
    std::vector<Step> steps_;
    std::vector<Wrong> wrong_;
};

// Serialises with `indent` spaces (-1: compact), members in byte order,
// non-ASCII as UTF-8. A text (or member name) that is not UTF-8 is written
// repaired (model/utf8_text.h), with a log line naming where it was, and the
// rest of the document as it is.
std::string dumpJson(const Json& value, int indent = -1);

}  // namespace kvn

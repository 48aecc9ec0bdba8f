#pragma once
// A text that its copies share: copying costs a counter, never the bytes,
// so a show holding megabytes of plug-in state copies (for a mix
// configuration, the autosave, a save) as cheaply as a small one, and two
// copies compare equal at once. Immutable: assigning makes a new text.
// Any thread, like std::shared_ptr.
#include "model/json.h"

#include <memory>
#include <string>

namespace kvn {

class SharedText {
public:
    SharedText() = default;
    SharedText(std::string text);  // NOLINT: a text is a shared text
    SharedText(const char* text) : SharedText(std::string(text)) {}

    const std::string& str() const;
    operator const std::string&() const { return str(); }  // NOLINT
    bool empty() const { return size() == 0; }
    std::size_t size() const { return text_ ? text_->size() : 0; }
    // The same text object (a copy of this one), so equal without a look.
    bool sameAs(const SharedText& other) const { return text_ == other.text_; }

    friend bool operator==(const SharedText& a, const SharedText& b)
    {
        return a.text_ == b.text_ || a.str() == b.str();
    }
    friend bool operator==(const SharedText& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const SharedText& a, const char* b) { return a.str() == b; }

    // A JSON text; anything else leaves the value as it was. Found only for
    // a SharedText (not for a text that would convert to one).
    friend void to_json(Json& j, const SharedText& text);
    friend void from_json(const Json& j, SharedText& text);

private:
    std::shared_ptr<const std::string> text_;
};

}  // namespace kvn

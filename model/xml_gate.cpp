#include "model/xml_gate.h"

#include "model/bounded_file.h"

#include <cstring>
#include <string_view>

namespace kvn {

namespace {

constexpr std::string_view kEntity = "<!ENTITY";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* find(const char* at, const char* end, char c)
{
    const void* found = std::memchr(at, c, std::size_t(end - at));
    return found ? static_cast<const char*>(found) : nullptr;
}

// Just after the next `c`, or null when the piece holds none.
const char* past(const char* at, const char* end, char c)
{
    const char* found = find(at, end, c);
    return found ? found + 1 : nullptr;
}

// What "<!" opens, once `bang` says: a comment, a CDATA section or (any
// other word, in any case) a declaration lexed as a document type would be,
// so that no spelling the parser takes for one passes unseen. Unknown while
// `bang` is a prefix of "--" or "[CDATA[".
enum class Opened { Unknown, Comment, CData, Declaration };

Opened opened(const std::string& bang)
{
    constexpr std::string_view comment = "--", cdata = "[CDATA[";
    if (bang == comment)
        return Opened::Comment;
    if (bang == cdata)
        return Opened::CData;
    if (comment.starts_with(bang) || cdata.starts_with(bang))
        return Opened::Unknown;
    return Opened::Declaration;
}

}  // namespace

void XmlGate::refuse(Refusal why)
{
    if (!refused_ || why == Refusal::Entities)
        why_ = why;
    refused_ = true;
    settled_ = why != Refusal::DocumentType;
}

std::string XmlGate::error() const
{
    switch (why_) {
    case Refusal::None:
        return {};
    case Refusal::Entities:
        return "the document declares entities, which Kavren does not read";
    case Refusal::DocumentType:
        return "the document declares a document type of its own, which Kavren does not read";
    case Refusal::Attributes:
        return "an element has more than " + std::to_string(kMaxXmlAttributes) + " attributes";
    case Refusal::StartTag:
        return "a start tag is longer than " + byteCapText(kMaxXmlStartTagBytes);
    case Refusal::Namespaces:
        return "the document declares more than " + std::to_string(kMaxXmlNamespaces) + " namespaces at once";
    }
    return {};
}

// The end of a start tag: the namespaces it declares stay in scope until
// its end tag, unless it was an empty element.
void XmlGate::endStartTag()
{
    state_ = State::Text;
    if (namespacesInScope_ + declared_ > kMaxXmlNamespaces) {
        refuse(Refusal::Namespaces);
        return;
    }
    if (!emptyElement_) {
        scopes_.push_back(declared_);
        namespacesInScope_ += declared_;
    }
}

// Inside a start tag: its bytes and its attributes (each has one '='
// outside its quoted value, after its name) counted up to its '>'.
const char* XmlGate::startTag(const char* at, const char* end)
{
    constexpr std::string_view xmlns = "xmlns";
    while (at < end) {
        if (quote_) {
            const char* close = find(at, end, quote_);
            const char* stop = close ? close + 1 : end;
            tagBytes_ += stop - at;
            at = stop;
            if (close)
                quote_ = 0;
        } else {
            const char c = *at++;
            ++tagBytes_;
            if (c == '>') {
                endStartTag();
                return refused_ ? end : at;
            }
            emptyElement_ = c == '/' || (emptyElement_ && isSpace(c));
            const int matched = int(xmlns.size());
            if (c == '"' || c == '\'') {
                quote_ = c;
                name_ = 0;
            } else if (c == '=') {
                // "xmlns" or "xmlns:<prefix>" declares a namespace.
                declared_ += name_ >= matched ? 1 : 0;
                name_ = 0;
                if (++attributes_ > kMaxXmlAttributes) {
                    refuse(Refusal::Attributes);
                    return end;
                }
            } else if (isSpace(c)) {
                if (name_ < matched)
                    name_ = 0;  // a name begins after white space
            } else if (name_ >= 0 && name_ < matched) {
                name_ = c == xmlns[std::size_t(name_)] ? name_ + 1 : -1;
            } else if (name_ == matched) {
                name_ = c == ':' ? matched + 1 : -1;
            }
        }
        if (tagBytes_ > kMaxXmlStartTagBytes) {
            refuse(Refusal::StartTag);
            return end;
        }
    }
    return at;
}

// Inside a document type's internal subset: anything but white space there
// refuses the document; the rest of the subset is read only to say whether
// it declares entities.
const char* XmlGate::subset(const char* at, const char* end)
{
    while (at < end) {
        const char c = *at++;
        if (quote_) {
            if (c == quote_)
                quote_ = 0;
        } else if (c == ']') {
            state_ = State::Doctype;
            if (refused_)
                settled_ = true;
            return refused_ ? end : at;
        } else if (c == '"' || c == '\'') {
            quote_ = c;
        }
        if (!isSpace(c) && !refused_)
            refuse(Refusal::DocumentType);
        entityMatch_ = c == kEntity[std::size_t(entityMatch_)] ? entityMatch_ + 1 : c == '<' ? 1 : 0;
        if (entityMatch_ == int(kEntity.size())) {
            refuse(Refusal::Entities);
            return end;
        }
    }
    return at;
}

bool XmlGate::pass(QByteArrayView piece)
{
    const char* at = piece.data();
    const char* const end = at + piece.size();
    while (at < end && !(refused_ && settled_)) {
        if (refused_ && state_ != State::Subset)
            break;
        switch (state_) {
        case State::Text:
            if (!(at = past(at, end, '<')))
                return !refused_;
            state_ = State::Open;
            break;
        case State::Open: {
            const char c = *at++;
            if (c == '/') {
                state_ = State::EndTag;
            } else if (c == '?') {
                state_ = State::Instruction;
                run_ = 0;
            } else if (c == '!') {
                state_ = State::Bang;
                bang_.clear();
            } else {
                state_ = State::StartTag;
                attributes_ = 0;
                declared_ = 0;
                name_ = -1;  // the element's own name first
                emptyElement_ = false;
                tagBytes_ = 2;
                quote_ = 0;
                if (c == '>')
                    state_ = State::Text;
            }
            break;
        }
        case State::Bang:
            bang_ += *at++;
            switch (opened(bang_)) {
            case Opened::Unknown:
                break;
            case Opened::Comment:
                state_ = State::Comment;
                run_ = 0;
                break;
            case Opened::CData:
                state_ = State::CData;
                run_ = 0;
                break;
            case Opened::Declaration:
                state_ = State::Doctype;
                quote_ = 0;
                --at;  // its first character may already be a quote, a '[' or the '>'
                break;
            }
            break;
        case State::Comment:
        case State::CData: {
            const char closing = state_ == State::Comment ? '-' : ']';
            // Up to the next character that may begin the end: long
            // comments and sections cost a search, not a step a byte.
            if (run_ == 0 && !(at = find(at, end, closing)))
                return !refused_;
            const char c = *at++;
            if (c == closing) {
                ++run_;
            } else {
                if (c == '>' && run_ >= 2)
                    state_ = State::Text;
                run_ = 0;
            }
            break;
        }
        case State::Instruction: {
            if (!run_ && !(at = find(at, end, '?')))
                return !refused_;
            const char c = *at++;
            if (c == '>' && run_)
                state_ = State::Text;
            run_ = c == '?';
            break;
        }
        case State::EndTag:
            if (!(at = past(at, end, '>')))
                return !refused_;
            state_ = State::Text;
            if (!scopes_.empty()) {
                namespacesInScope_ -= scopes_.back();
                scopes_.pop_back();
            }
            break;
        case State::StartTag:
            at = startTag(at, end);
            break;
        case State::Doctype: {
            const char c = *at++;
            if (quote_) {
                if (c == quote_)
                    quote_ = 0;
            } else if (c == '"' || c == '\'') {
                quote_ = c;
            } else if (c == '[') {
                state_ = State::Subset;
                entityMatch_ = 0;
            } else if (c == '>') {
                state_ = State::Text;
            }
            break;
        }
        case State::Subset:
            at = subset(at, end);
            break;
        }
    }
    return !refused_;
}

}  // namespace kvn

#pragma once
// What the one XML reader (model/xml_reader.h) refuses before the parser
// sees a byte of it: a document type with declarations of its own (an
// entity, or an attribute default, lets a small file grow without bound
// as the parser expands it), a start tag of more than kMaxXmlAttributes
// attributes (the parser compares them pair by pair for repeats) or of
// more than kMaxXmlStartTagBytes, and more than kMaxXmlNamespaces
// namespaces declared in scope at once (the parser looks each prefix up
// through all of them). It lexes the UTF-8 the parser is handed,
// piece by piece, as the parser will read it; the parser stops at the
// first fault, so the gate needs to agree with it only on well-formed
// text. One document, one thread.
#include <QByteArrayView>

#include <cstdint>
#include <string>
#include <vector>

namespace kvn {

inline constexpr int kMaxXmlAttributes = 1024;
inline constexpr std::int64_t kMaxXmlStartTagBytes = std::int64_t(64) << 20;
inline constexpr int kMaxXmlNamespaces = 256;

class XmlGate {
public:
    // Lexes the next piece; false once the document is refused.
    bool pass(QByteArrayView piece);
    // Whether the refusal's text is final; until then more of the document
    // may be passed to find out what its document type declares.
    bool settled() const { return settled_; }
    bool refused() const { return refused_; }
    // Whether what was passed ends inside a comment, a CDATA section or a
    // processing instruction: the parser scans one again from its start
    // each time it is handed more, so the reader hands it whole.
    bool insideScannedToken() const
    {
        return state_ == State::Comment || state_ == State::CData || state_ == State::Instruction ||
               state_ == State::Bang;
    }
    // Why, for the reader's caller: "the document declares entities, which
    // Kavren does not read", …
    std::string error() const;

private:
    enum class State { Text, Open, Bang, Comment, CData, Instruction, EndTag, StartTag, Doctype, Subset };
    enum class Refusal { None, Entities, DocumentType, Attributes, StartTag, Namespaces };

    void refuse(Refusal why);
    const char* startTag(const char* at, const char* end);
    void endStartTag();
    const char* subset(const char* at, const char* end);

    State state_ = State::Text;
    Refusal why_ = Refusal::None;
    bool refused_ = false;
    bool settled_ = true;
    std::string bang_;          // what follows "<!" until it says what it opens
    char quote_ = 0;            // the quote a value or literal is open in
    int run_ = 0;               // '-', ']' or '?' just before, for the end of a comment, CDATA, instruction
    int attributes_ = 0;
    int declared_ = 0;          // the start tag's namespace declarations
    int name_ = -1;             // how much of "xmlns:" its attribute's name is so far; -1: not one
    bool emptyElement_ = false; // its last character before the '>' was '/'
    std::vector<int> scopes_;   // the declarations of each open element
    int namespacesInScope_ = 0;
    std::int64_t tagBytes_ = 0;
    int entityMatch_ = 0;       // how much of "<!ENTITY" the subset just showed
};

}  // namespace kvn

#include "model/xml_reader.h"

#include "model/xml_gate.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace kvn {

namespace {

// Bytes handed to the parser at a time, at least: the gate judges each piece
// before the parser sees it. A piece grows past a long token (see
// `readPieces`).
constexpr qsizetype kPieceBytes = 64 * 1024;
constexpr qsizetype kGrowth = 8;

// Characters the predefined entities may expand to in one reference: with
// every declaration refused, a second guard only.
constexpr int kEntityExpansionLimit = 1 << 16;

// The document as UTF-8, a piece of about `bytes` of it at a time (at least
// one character); an empty piece at the end.
class Pieces {
public:
    virtual ~Pieces() = default;
    virtual QByteArray next(qsizetype bytes) = 0;
};

// UTF-8 bytes as they are, each piece ended before a character that would
// be cut; with `repair`, a piece that is not UTF-8 is made so (U+FFFD).
class Utf8Pieces : public Pieces {
public:
    Utf8Pieces(const QByteArray& bytes, bool repair) : bytes_(bytes), repair_(repair) {}

    QByteArray next(qsizetype bytes) override
    {
        if (at_ >= bytes_.size())
            return {};
        qsizetype end = std::min(bytes_.size(), at_ + bytes);
        if (end < bytes_.size()) {
            qsizetype back = end;
            while (back > at_ && (uchar(bytes_[back]) & 0xC0) == 0x80)
                --back;
            if (back > at_)
                end = back;  // else a run of continuation bytes: passed on as it is
        }
        QByteArray piece = QByteArray::fromRawData(bytes_.constData() + at_, end - at_);
        at_ = end;
        if (repair_ && !QByteArrayView(piece).isValidUtf8())
            piece = QString::fromUtf8(piece).toUtf8();
        return piece;
    }

private:
    const QByteArray& bytes_;
    const bool repair_;
    qsizetype at_ = 0;
};

// Bytes of another encoding, decoded a piece at a time; a high surrogate
// that ends a piece waits for its pair, which UTF-8 writes as one.
class DecodedPieces : public Pieces {
public:
    DecodedPieces(const QByteArray& bytes, QStringDecoder decoder) : bytes_(bytes), decoder_(std::move(decoder)) {}

    QByteArray next(qsizetype bytes) override
    {
        while (at_ < bytes_.size()) {
            const qsizetype n = std::min(bytes_.size() - at_, bytes);
            QString text = held_ + decoder_(QByteArrayView(bytes_).sliced(at_, n));
            at_ += n;
            held_.clear();
            if (at_ < bytes_.size() && !text.isEmpty() && text.back().isHighSurrogate()) {
                held_ = text.back();
                text.chop(1);
            }
            if (!text.isEmpty())
                return text.toUtf8();
        }
        return held_.isEmpty() ? QByteArray() : std::exchange(held_, QString()).toUtf8();
    }

private:
    const QByteArray& bytes_;
    QStringDecoder decoder_;
    QString held_;
    qsizetype at_ = 0;
};

// A decoded text, a character for each byte asked (most are one), each
// piece ended before a surrogate pair would be cut.
class TextPieces : public Pieces {
public:
    explicit TextPieces(const QString& text) : text_(text) {}

    QByteArray next(qsizetype bytes) override
    {
        if (at_ >= text_.size())
            return {};
        qsizetype end = std::min(text_.size(), at_ + std::max<qsizetype>(bytes, 2));
        if (end < text_.size() && end > at_ + 1 && text_.at(end - 1).isHighSurrogate())
            --end;
        const QByteArray piece = QStringView(text_).sliced(at_, end - at_).toUtf8();
        at_ = end;
        return piece;
    }

private:
    const QString& text_;
    qsizetype at_ = 0;
};

// The encoding an XML declaration at the start names, or empty.
QByteArray declaredEncoding(const QByteArray& bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    const QByteArrayView declaration = QByteArrayView(bytes).first(std::max<qsizetype>(bytes.indexOf("?>"), 0));
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return {};
    at += 8;
    const auto skipSpace = [&] {
        while (at < declaration.size() && QByteArrayView(" \t\r\n").contains(declaration[at]))
            ++at;
    };
    skipSpace();
    if (at >= declaration.size() || declaration[at] != '=')
        return {};
    ++at;
    skipSpace();
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    const qsizetype close = declaration.indexOf(declaration[at], at + 1);
    return close < 0 ? QByteArray() : declaration.sliced(at + 1, close - at - 1).toByteArray();
}

// The pieces of `bytes` as `how` reads them; null with `error` for an
// encoding no decoder knows.
std::unique_ptr<Pieces> piecesOf(const QByteArray& bytes, XmlBytes how, std::string& error)
{
    if (how == XmlBytes::Utf8)
        return std::make_unique<Utf8Pieces>(bytes, true);
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes, u'<');
    if (marked)
        return *marked == QStringConverter::Utf8 ? std::make_unique<Utf8Pieces>(bytes, false)
                                                 : std::unique_ptr<Pieces>(std::make_unique<DecodedPieces>(bytes, QStringDecoder(*marked)));
    const QByteArray name = declaredEncoding(bytes);
    const std::optional<QStringConverter::Encoding> known = QStringConverter::encodingForName(name.constData());
    // A declaration read as ASCII names no 16- or 32-bit encoding truly.
    if (name.isEmpty() || (known && *known != QStringConverter::Latin1 && *known != QStringConverter::System))
        return std::make_unique<Utf8Pieces>(bytes, false);
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid()) {
        error = "Encoding " + name.toStdString() + " is unsupported";
        return nullptr;
    }
    return std::make_unique<DecodedPieces>(bytes, std::move(decoder));
}

// The first piece without a leading byte-order mark, XML declaration (whose
// encoding the pieces already applied) and a byte-order mark after it.
QByteArray withoutPrologue(QByteArray piece)
{
    qsizetype at = piece.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (QByteArrayView(piece).sliced(at).startsWith("<?xml")) {
        const qsizetype end = piece.indexOf("?>", at);
        if (end >= 0)
            at = end + 2;
    }
    if (QByteArrayView(piece).sliced(at).startsWith("\xEF\xBB\xBF"))
        at += 3;
    return at == 0 ? piece : piece.sliced(at);
}

XmlReadResult readPieces(Pieces& pieces, XmlTreeBuilder& tree, const XmlReadOptions& options)
{
    const int maxDepth = std::min(options.maxDepth, kMaxXmlDepth);
    // Handed UTF-8 that the pieces made, the parser decodes it so whatever
    // the document declares: the characters the gate judged.
    QXmlStreamReader reader{QString()};
    reader.setNamespaceProcessing(options.namespaces);
    reader.setEntityExpansionLimit(kEntityExpansionLimit);
    XmlGate gate;
    std::vector<XmlAttributeView> attributes;
    std::vector<qint64> starts;  // the offset after each open element's start tag
    bool first = true, more = true;
    // The parser scans an unfinished comment, CDATA section or instruction
    // again from its start each time it is handed more: a piece goes on past
    // the end of one the gate sees it end in. Text and start tags it goes on
    // scanning where it stopped; should a token of another kind stay
    // unfinished, what the parser holds unread is at most what was handed
    // to it since the piece before the last one it took a token from, and
    // the next piece is kGrowth times that, so that scanning it again is
    // paid for by more new bytes. A piece that gave a token is followed by a
    // small one again.
    qsizetype handed = 0;        // bytes handed to the parser
    qsizetype lastPieceAt = 0;   // `handed` before the last piece
    qsizetype unreadFrom = 0;    // `handed` before the last piece a token came from
    bool tokenSincePiece = true;
    const auto feed = [&]() -> bool {
        QByteArray piece = pieces.next(tokenSincePiece ? kPieceBytes
                                                       : std::max(kPieceBytes, kGrowth * (handed - unreadFrom)));
        if (piece.isEmpty())
            return more = false;
        if (first)
            piece = withoutPrologue(std::move(piece));
        first = false;
        bool passed = gate.pass(piece);
        // A comment, CDATA section or instruction goes to the parser whole.
        for (QByteArray rest; passed && gate.insideScannedToken() &&
                              !(rest = pieces.next(std::max(kPieceBytes, piece.size()))).isEmpty();) {
            passed = gate.pass(rest);
            piece += rest;
        }
        if (!passed) {
            // A refusal may want more of the document to say why.
            for (QByteArray rest; !gate.settled() && !(rest = pieces.next(kPieceBytes)).isEmpty();)
                gate.pass(rest);
            return false;
        }
        tree.handing(piece.size());
        reader.addData(piece);
        lastPieceAt = handed;
        handed += piece.size();
        tokenSincePiece = false;
        return true;
    };
    const auto stopped = [&](XmlEnd end, std::string error) {
        return XmlReadResult{end, std::move(error), reader.lineNumber()};
    };
    for (;;) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token != QXmlStreamReader::Invalid && !tokenSincePiece) {
            unreadFrom = lastPieceAt;
            tokenSincePiece = true;
        }
        switch (token) {
        case QXmlStreamReader::Invalid:
            if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError && more) {
                if (!feed() && gate.refused())
                    return {XmlEnd::Refused, gate.error(), 0};
                continue;
            }
            if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                return stopped(XmlEnd::Cut, reader.errorString().toStdString());
            return stopped(XmlEnd::Malformed, reader.errorString().toStdString());
        case QXmlStreamReader::StartElement: {
            if (int(starts.size()) >= maxDepth)
                return stopped(XmlEnd::TooDeep, "XML elements nest deeper than " + std::to_string(maxDepth) + " levels");
            const QXmlStreamAttributes list = reader.attributes();
            attributes.clear();
            for (const QXmlStreamAttribute& a : list)
                attributes.push_back({a.name(), a.qualifiedName(), a.value()});
            tree.startElement({reader.name(), reader.qualifiedName(), attributes});
            starts.push_back(reader.characterOffset());
            break;
        }
        case QXmlStreamReader::EndElement: {
            const bool empty = !starts.empty() && reader.characterOffset() == starts.back();
            if (!starts.empty())
                starts.pop_back();
            tree.endElement(empty);
            break;
        }
        case QXmlStreamReader::Characters:
            tree.characters(reader.text());
            break;
        case QXmlStreamReader::EndDocument:
            return {};
        default:
            break;  // declarations, comments, instructions, the DTD, unresolved entities
        }
        if (tree.finished())
            return {};
    }
}

}  // namespace

XmlReadResult readXml(const QByteArray& bytes, XmlTreeBuilder& tree, const XmlReadOptions& options)
{
    std::string error;
    const std::unique_ptr<Pieces> pieces = piecesOf(bytes, options.bytes, error);
    if (!pieces)
        return {XmlEnd::Malformed, error, 1};
    return readPieces(*pieces, tree, options);
}

XmlReadResult readXml(const QString& text, XmlTreeBuilder& tree, const XmlReadOptions& options)
{
    TextPieces pieces(text);
    return readPieces(pieces, tree, options);
}

}  // namespace kvn

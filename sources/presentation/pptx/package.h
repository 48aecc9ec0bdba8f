#pragma once
// An opened Office Open XML package (".pptx"): the file mapped into memory
// and read as a ZIP archive, its XML parts parsed into element trees and
// cached, relationships between parts, and decoded pictures. The
// presentation part is found by its fixed name "ppt/presentation.xml" and
// every other part through relationships.
//
// Threads: one package belongs to the thread that opened it; nothing in it
// is locked, and several packages may be open on different threads.
#include "sources/presentation/pptx/node.h"

#include <QImage>
#include <QString>
#include <map>
#include <memory>

namespace kvn::pptx {

struct Relationship {
    QString id;
    QString type;    // the full relationship type URI
    QString target;  // as written, no percent-decoding
    bool external = false;
};

using Relationships = std::map<QString, Relationship>;  // by Id as text: rId10 before rId2

struct Part {
    QString name;    // package path, "ppt/slides/slide1.xml"
    QString folder;  // "ppt/slides": the base of relative targets
    Node root;
    Relationships relationships;
};

// An entry inflating to more than this reads as missing, so a ZIP bomb
// costs a bounded amount of memory.
inline constexpr qint64 kMaxEntryBytes = 256ll << 20;
// Media copied out of a package to disk: larger entries are not copied.
inline constexpr qint64 kMaxMediaBytes = 4ll << 30;

// The relationships of one ".rels" document.
Relationships relationshipsOf(const Node& relsRoot);
// The package path of a relationship target seen from a part's folder:
// "/ppt/media/a.png" from the root, "../media/a.png" relative and cleaned.
QString resolveTarget(const QString& folder, const QString& target);
inline QString resolveTarget(const Part& source, const QString& target)
{
    return resolveTarget(source.folder, target);
}
// The name of a part's relationships part: "ppt/slides/_rels/slide1.xml.rels".
QString relationshipsPartName(const QString& partName);

class Package {
public:
    // Opens, maps and reads the file; a failure leaves isOpen() false and
    // the package behaves as an empty archive.
    explicit Package(const QString& path);
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    bool isOpen() const;
    // The whole entry (names compared without regard to ASCII case); empty
    // when missing, unreadable or larger than kMaxEntryBytes.
    QByteArray read(const QString& name) const;
    // The parsed part with its relationships, cached; null when missing or empty.
    const Part* part(const QString& name);
    // The first internal relationship (Id order) whose type ends with
    // `typeSuffix`, resolved and parsed; null when none.
    const Part* relatedPart(const Part& source, const QString& typeSuffix);
    // The decoded picture (premultiplied ARGB) of an internal relationship,
    // cached by its resolved name; null when none.
    QImage picture(const Part& source, const QString& relationshipId);
    // Copies one entry into `folder` (created); the copied file's path, or
    // empty. A file already there with the entry's size is kept as it is.
    QString extractTo(const QString& entryName, const QString& folder) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace kvn::pptx

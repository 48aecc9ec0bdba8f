#pragma once
// One element of a parsed OOXML part: its local name, its attributes under
// their qualified names ("r:id", "val"), its child elements in document order
// and the character data directly inside it. Any thread; a tree belongs to
// the thread that parsed it.
#include <QByteArray>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace kvn::pptx {

struct Node {
    QString name;
    std::map<QString, QString> attributes;
    std::vector<Node> children;
    QString text;

    // The first child of that local name, or null.
    const Node* child(const QString& localName) const;
    // One child per "/"-separated step ("cSld/spTree"), the first of each name.
    const Node* path(const QString& steps) const;
    // The attribute's text, or `otherwise` when absent.
    QString attribute(const QString& qualifiedName, const QString& otherwise = {}) const;
    // The attribute as a number; `otherwise` when absent or not a number.
    double number(const QString& qualifiedName, double otherwise) const;
    // "1" and "true" are true, any other value false; absent: none.
    std::optional<bool> flag(const QString& qualifiedName) const;
};

// Elements nested deeper than this are dropped with their content, so a
// crafted part cannot exhaust the stack of a tree walk.
inline constexpr int kMaxXmlDepth = 256;

// The document element of `bytes`, read by the one XML reader
// (model/xml_reader.h); malformed XML, or XML past that reader's rules,
// keeps what was read before the fault. An empty node (no name) when there
// is no element at all.
Node parseXml(const QByteArray& bytes);

}  // namespace kvn::pptx

#pragma once
// A small in-memory XML tree for the data-source readers (XML records, news
// feeds, workbook parts) and a path selector over element names: a step is
// a name, a local name or "*", and an empty step searches at any depth.
// Built by the one XML reader (model/xml_reader.h), whose nesting cap
// kMaxXmlDepth also bounds the recursive walks below.
#include "model/xml_reader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kvn {

struct XNode {
    QString name;                           // as written, prefix included; "#document" for the root
    std::map<QString, QString> attributes;  // by qualified name, in UTF-16 order
    QString text;                           // character data directly inside, in reading order
    std::vector<std::unique_ptr<XNode>> children;
    XNode* parent = nullptr;

    // The first child whose name or local name is `name`; null when none.
    const XNode* child(const QString& name) const;
    // The own text, then each child's full text in order.
    QString fullText() const;
};

// The part after the last ':' (the whole name without one).
QString localName(const QString& name);

// Throws std::runtime_error with the reader's text when not one element
// could be read, when elements nest deeper than kMaxXmlDepth or when the
// reader refuses the document (one that declares entities among them); a
// document that breaks off later yields what was read.
std::unique_ptr<XNode> parseXml(const QByteArray& bytes);

// Appends to `out`, in document order, the elements below `node` that the
// steps from `index` on select; `anyDepth` lets the current step match at
// any depth. Callers start with index 0 and anyDepth false.
void selectPath(const XNode& node, const QStringList& steps, int index, bool anyDepth,
                std::vector<const XNode*>& out);

// The trimmed full text of the first child matching the first candidate that
// matches any; empty when none does.
std::string firstChildText(const XNode& node, const QStringList& candidates);

}  // namespace kvn

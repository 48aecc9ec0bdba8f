#pragma once
// A small in-memory XML tree for the data-source readers (XML records, news
// feeds, workbook parts) and a path selector over element names: a step is
// a name, a local name or "*", and an empty step searches at any depth.
// Built by the one XML reader (model/xml_reader.h), whose nesting cap
// kMaxXmlDepth also bounds the recursive walks below.
#include "model/xml_reader.h"
#include "titles/datasources/table_parsers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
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

// Elements and attributes one document's tree may hold in all: each is a
// heap node of 150 to 200 bytes, so 64 MB of "<a/>" would otherwise take
// gigabytes. A workbook sheet takes 4 to 6 a cell ('<c r="A1" s="1"
// t="s"><v>0</v></c>', with its row when each row holds one cell): one of
// 1,000,000 cells of 4 takes 740 MB, and a tree at the cap 1.1 GB at most,
// which the show's memory budget (data_memory.h) refuses first.
inline constexpr std::size_t kMaxXmlTreeNodes = 6 * kMaxDataCells;
// Elements one path may select: each one becomes a row of at least one cell.
inline constexpr std::size_t kMaxSelectedElements = kMaxDataCells;

// The part after the last ':' (the whole name without one).
QString localName(const QString& name);

// Throws std::runtime_error with the reader's text when not one element
// could be read, when elements nest deeper than kMaxXmlDepth or when the
// reader refuses the document (one that declares entities among them); a
// document that breaks off later yields what was read. Past `maxNodes`
// elements and attributes the read stops and throws "the document holds
// more than 6000000 elements and attributes, which Kavren does not read".
// With `budget`, the tree and the reader's buffers are counted in its
// memory as they are made (throwing past the show's budget).
std::unique_ptr<XNode> parseXml(const QByteArray& bytes, CellBudget* budget = nullptr,
                                std::size_t maxNodes = kMaxXmlTreeNodes);

// The elements below `node` that the steps select, each once, in document
// order. Throws std::runtime_error past `most` of them ("The path selects
// more than 1000000 elements; a data source holds at most 1000000 cells"),
// before any more is walked.
std::vector<const XNode*> selectPath(const XNode& node, const QStringList& steps,
                                     std::size_t most = kMaxSelectedElements);

// The trimmed full text of the first child matching the first candidate that
// matches any; empty when none does.
std::string firstChildText(const XNode& node, const QStringList& candidates);

}  // namespace kvn

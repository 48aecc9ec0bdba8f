#pragma once
// GT titles (".gtzip" packages, ".gtxml" documents) read as layer documents.
#include "model/json.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace kvn::titles {

// One element of a GT document: local name, attributes, child elements.
struct Node {
    QString tag;
    QMap<QString, QString> attributes;
    std::vector<Node> children;

    const Node* child(const QString& name) const;
    QString attr(const QString& name, const QString& fallback = {}) const;
};

// Elements nested deeper than this make the import fail, as do more
// elements than kMaxGtElements in one document.
inline constexpr int kMaxGtDepth = 64;
inline constexpr int kMaxGtElements = 100000;

// The title document of the GT file `path`, or none with the reason in
// `error`; read from `readFrom` when given (a held file's descriptor,
// platform/held_folder.h), named and placed by `path`.
std::optional<Json> gtTitleDefinition(const QString& path, QString* error, const QString& readFrom = {});
// UTF-16 (either order, with its mark), UTF-8 with or without a mark.
QString gtText(const QByteArray& bytes);
// The document element; reading stops quietly at the first error. A
// document the XML reader refuses, nested deeper than kMaxGtDepth or of
// more than kMaxGtElements elements gives an empty node and why in `error`.
Node readGtXml(const QString& text, QString* error = nullptr);
// The same from a file's bytes as gtText takes them: UTF-8 read as it is,
// never held as text whole.
Node readGtXml(const QByteArray& bytes, QString* error = nullptr);
// "#AARRGGBB" to "#RRGGBBAA"; anything else trimmed and unchanged.
std::string gtColour(const QString& text);

}  // namespace kvn::titles

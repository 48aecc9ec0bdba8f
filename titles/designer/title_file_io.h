#pragma once
// The Title Designer's files: reading a title file for editing, writing one
// so that a failed write leaves the old file whole, the Save As proposal,
// and the recent-titles list kept in the machine settings. GUI thread.
#include "model/json.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kvn {

class Store;

namespace titles {

// The file as the designer edits it: a title file (readTitleJson) whose
// "width"/"height" of 0 or less become 1920/1080 and whose empty "name"
// becomes the file's complete base name; empty when it is no title file.
std::optional<Json> readDesignerTitle(const QString& path);

// Writes `document` with "format" set, indented by two, through a save
// file: the target changes only when the whole text was written. False
// with the target untouched otherwise.
bool writeTitleFile(const Json& document, const QString& path);

// What Save As proposes: the current path, else the document's name made
// a file name with ".kavrtitle" in `folder`.
QString proposedTitlePath(const Json& document, const QString& currentPath, const QString& folder);

// Two paths name the same file: their canonical forms compared as the file
// system does (case-sensitively here); false when either is empty.
bool sameTitlePath(const QString& a, const QString& b);

// Newest first, at most ten, only files that still exist.
QStringList recentTitles(const Store& store);
void addRecentTitle(Store& store, const QString& path);
void setRecentTitles(Store& store, const QStringList& paths);

}  // namespace titles
}  // namespace kvn

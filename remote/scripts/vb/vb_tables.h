#pragma once
// The translator's constant tables, built once per process on first use and
// only read afterwards.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kvn::vb {

// Two-character operators, looked up in this order.
const QStringList& twoCharOperators();
// Lower-case name to the prelude's spelling (263 names).
const QHash<QString, QString>& canonicalNames();
// Members called without brackets that still are methods.
const QSet<QString>& parenlessMembers();
// Names JavaScript reserves; a variable spelled so gets "_" appended.
const QSet<QString>& reservedWords();
const QSet<QString>& numericTypes();
const QSet<QString>& modifierWords();
const QSet<QString>& assignmentOperators();

}  // namespace kvn::vb

#pragma once
// Version texts as the updater compares them: lists of integers.
#include <QList>
#include <QString>

namespace kvn::updater {

// The running program's version ("1.0.39").
QString runningVersion();

// Split at every "."; a piece that is not a base-10 number (an empty one
// too) gives 0; padded with zeros to three numbers.
QList<int> parseVersion(const QString& text);

// True when `a` is greater than `b`: the first differing number decides,
// and of two lists where one starts the other, the longer is greater.
bool isNewer(const QString& a, const QString& b);

}  // namespace kvn::updater

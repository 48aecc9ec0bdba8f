/*
 * Turns dotted version texts into lists of integers and compares them number by number, so 1.0.10
 * is newer than 1.0.9.
 */
#include "app/updater/update_versions.h"

#include "app/version.h"

#include <QStringList>

namespace kvn::updater {

QString runningVersion()
{
    return QString::fromLatin1(appVersion());
}

QList<int> parseVersion(const QString& text)
{
    QList<int> numbers;
    for (const QString& piece : text.split(QLatin1Char('.'))) {
        bool ok = false;
        const int value = piece.toInt(&ok, 10);
        // "1.0.40-beta" therefore reads as 1.0.0.
        numbers.append(ok ? value : 0);
    }
    while (numbers.size() < 3)
        numbers.append(0);
    return numbers;
}

bool isNewer(const QString& a, const QString& b)
{
    const QList<int> left = parseVersion(a);
    const QList<int> right = parseVersion(b);
    for (qsizetype i = 0; i < left.size() && i < right.size(); ++i) {
        if (left[i] != right[i])
            return left[i] > right[i];
    }
    return left.size() > right.size();
}

}  // namespace kvn::updater

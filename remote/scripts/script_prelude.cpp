/*
 * Reads the prelude resource once, on the first call, and keeps the text for later callers.
 */
#include "remote/scripts/script_prelude.h"

#include <QFile>

namespace kvn {

const QString& scriptPrelude()
{
    static const QString text = [] {
        QFile file(QStringLiteral(":/scripts/prelude.js"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return text;
}

}  // namespace kvn

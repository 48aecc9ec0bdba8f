/*
 * Hands out one function-local static, so all callers share a single settings object.
 */
#include "ui/kit/layout_store.h"

#include <QSettings>

namespace kvn {

QSettings& layoutSettings()
{
    static QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kavren"),
                           QStringLiteral("layout"));
    return store;
}

}  // namespace kvn

// The title readers log what they skip; this build has no program log.
#include "app/log.h"

namespace kvn {

void logDebug(const QString&) {}
void logInfo(const QString&) {}
void logWarning(const QString&) {}
void logCritical(const QString&) {}

}  // namespace kvn

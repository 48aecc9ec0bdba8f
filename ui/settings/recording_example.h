#pragma once
// The example under the Recording page's file-name pattern: "{0}" reads
// "Example", each "{1:PATTERN}" group the time `at` in Qt's date-time
// letters (English, "tt" the AM / PM marker). An unclosed group stays as
// typed.
#include <QDateTime>
#include <QString>

namespace kvn {

QString fileNameExample(const QString& pattern, const QDateTime& at);

}  // namespace kvn

// The log's time stamp in a zone away from UTC, read against QDateTime's
// own local time (ctest pins TZ=UTC, where a stamp that ignored the zone
// would pass).
#include "platform/local_time.h"

#include <QDateTime>
#include <cstdlib>
#include <gtest/gtest.h>

namespace kvn {

TEST(LocalTime, StampsInTheProcessZone)
{
    // Read once per process: this suite runs in a process of its own.
    setenv("TZ", "Asia/Kathmandu", 1);  // +05:45, no summer time
    settleTimeZone();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
        char text[kLocalStampSize];
        localTimeStamp(text);
        const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
        const QString stamp = QString::fromLatin1(text);
        ASSERT_EQ(stamp.size(), 23) << text;
        EXPECT_EQ(stamp[19], QLatin1Char('.'));
        if (before == after) {  // no second turned over in between
            EXPECT_EQ(stamp.left(19), before);
            return;
        }
    }
    FAIL() << "the second turned over three times";
}

}  // namespace kvn

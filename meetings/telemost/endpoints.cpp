#include "meetings/telemost/endpoints.h"

namespace kvn::telemost {

const Endpoints& defaultEndpoints()
{
    // The main web host first, then its national and business variants.
    static const Endpoints table{
        QStringLiteral("https://telemost.yandex.ru"),
        {QStringLiteral("telemost.yandex.ru"), QStringLiteral("telemost.yandex.com"),
         QStringLiteral("telemost.yandex.kz"), QStringLiteral("telemost.yandex.by"),
         QStringLiteral("telemost.yandex.uz"), QStringLiteral("telemost.yandex.com.tr"),
         QStringLiteral("telemost.360.yandex.ru"), QStringLiteral("telemost.360.yandex.com")},
        QStringLiteral("https://cloud-api.yandex.ru"),
        QStringLiteral("stun.rtc.yandex.net"),
    };
    return table;
}

}  // namespace kvn::telemost

#pragma once
// The HTTPS stub of the Teams tests as a deployment of its own host for the
// MTS Link client (https://localhost:<port>), and reading what it kept.
#include "https_stub.h"
#include "meetings/mtslink/mtslink_link.h"

#include <gtest/gtest.h>
#include <string>

namespace kvn::mtslink::test {

using teams::test::HttpsStub;

inline HttpsStub& stub()
{
    static HttpsStub* made = new HttpsStub;  // lives past the tests, like the application
    return *made;
}

inline QString stubLink(const char* path)
{
    return QStringLiteral("https://localhost:%1%2").arg(stub().port()).arg(QLatin1String(path));
}

inline Link linkTo(const char* path)
{
    Link link;
    EXPECT_TRUE(parseLink(stubLink(path), link));
    return link;
}

// The request line of a request's head.
inline std::string requestLine(const QByteArray& head)
{
    for (const char* verb : {"GET ", "POST ", "PUT ", "DELETE "})
        if (const qsizetype at = head.indexOf(verb); at >= 0)
            return head.mid(at, head.indexOf("\r\n", at) - at).toStdString();
    return {};
}

}  // namespace kvn::mtslink::test

/*
 * Starts an HTTPS stub and a push stub before the first test, writes a host table with their ports
 * to a temporary JSON file and names that file in KVN_TEAMS_ENDPOINTS. The environment registers
 * itself during static initialisation, so linking this code in is enough. The accessors
 * dereference the stubs, so they may be called only between SetUp and TearDown.
 */
#include "teams_hosts_env.h"

#include "app/call_gate.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kvn::teams::test {

namespace {

std::unique_ptr<HttpsStub> stub;
std::unique_ptr<PushStub> push;

class HostsEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        stub = std::make_unique<HttpsStub>();
        push = std::make_unique<PushStub>();
        ASSERT_TRUE(folder_.isValid());
        const QString path = folder_.filePath(QStringLiteral("teams-endpoints.json"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The first arg() fills both %1 with the HTTPS port, the second fills %2 with the push
        // port; their order matters.
        file.write(QStringLiteral(R"({"consumer": "localhost:%1", "enterprise": "teamsorg.test", "enterpriseAlt": "alt.test",)"
                                     R"( "consumerConversation": "localhost:%1", "push": "localhost:%2"})")
                       .arg(stub->port())
                       .arg(push->port())
                       .toUtf8());
        file.close();
        qputenv("KVN_TEAMS_ENDPOINTS", path.toLocal8Bit());
        setHarnessRunning(true);
    }
    void TearDown() override
    {
        push.reset();
        stub.reset();
    }

private:
    // A member, so the file stays on disk for as long as the environment lives.
    QTemporaryDir folder_;
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new HostsEnvironment);

}  // namespace

HttpsStub& consumerStub() { return *stub; }
PushStub& pushStub() { return *push; }

}  // namespace kvn::teams::test

// The net module's service follows the web settings, restarting only the
// server whose listening settings changed, and says why one does not run.
#include "app/http_routes.h"
#include "app/input_pages.h"
#include "app/module_registry.h"
#include "app/settings_tabs.h"
#include "app/test_hooks.h"
#include "app/window_list.h"
#include "engine/engine.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/store.h"
#include "remote/api_backend.h"
#include "remote/net_service.h"
#include "server_test_support.h"
#include "support/free_port.h"
#include "support/own_registries.h"
#include "support/test_env.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace kvn::net {
namespace {

using test::freePort;
using test::serveFor;
using test::serveUntil;

class NetServiceTest : public ::testing::Test {
protected:
    // The ports are chosen before any server starts, so tests do not collide with a running
    // program or with each other on fixed numbers.
    void SetUp() override
    {
        store.settings.web.port = freePort();
        store.settings.web.tcpPort = freePort();
    }

    // A TCP client, connected and greeted.
    std::unique_ptr<QTcpSocket> tcpClient()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, quint16(store.settings.web.tcpPort));
        // Waits for the greeting line, which proves that the server accepted the connection, not
        // merely that the system completed it. The line is left unread.
        EXPECT_TRUE(serveUntil([&] { return socket->canReadLine(); }));
        return socket;
    }

    // Edits the settings in place, which tells nobody, so apply has to be called by hand. Events
    // are then processed once so that work the servers put off can run.
    void change(const std::function<void(WebSettings&)>& edit)
    {
        edit(store.settings.web);
        service.apply(false);
        QCoreApplication::processEvents();
    }

    // The service is built from the store, so it must stay below it: members are built in this
    // order and destroyed in reverse.
    test::ProgramDouble program;
    Store store;
    NetService service{store, test::freshFolder(QStringLiteral("web")), {}};
};

TEST_F(NetServiceTest, StartsBothServersAndSaysWhereTheyListen)
{
    service.apply(true);
    // The address shown depends on the machine: its first local address, or loopback when it has
    // none. The expected text is worked out the same way, so the test also passes without a
    // network.
    const QStringList addresses = localAddresses();
    const QString host = addresses.isEmpty() ? QStringLiteral("127.0.0.1") : addresses.first();
    EXPECT_EQ(service.httpStatus(), QStringLiteral("http://%1:%2").arg(host).arg(store.settings.web.port));
    EXPECT_EQ(service.tcpStatus(), QStringLiteral("tcp://0.0.0.0:%1").arg(store.settings.web.tcpPort));
    EXPECT_EQ(service.http().port(), store.settings.web.port);
}

TEST_F(NetServiceTest, RestartsOnlyTheServerWhoseListeningSettingsChanged)
{
    service.apply(true);
    auto client = tcpClient();
    // These settings, like the web port changed next, belong to the web side. The connected TCP
    // client is the witness: a restart of the TCP server would drop it.
    change([](WebSettings& web) {
        web.password = "secret";
        web.lanOnly = false;
    });
    const int newPort = freePort();
    change([&](WebSettings& web) { web.port = newPort; });
    EXPECT_EQ(service.http().port(), newPort);
    EXPECT_EQ(client->state(), QAbstractSocket::ConnectedState);  // the TCP API was left alone
    // Checks the server's side too, since the client's own state could lag behind a disconnect.
    EXPECT_EQ(service.tcp().clientCount(), 1);

    // Who may connect is part of how the TCP server listens, so this change restarts it and the
    // old client is cut off. The loss arrives through the event loop, hence the wait.
    change([](WebSettings& web) { web.tcpLanOnly = false; });
    EXPECT_TRUE(serveUntil([&] { return client->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(service.http().port(), newPort);

    // Getting a greeting again shows that the server came back on the same port after the restart.
    auto second = tcpClient();
    change([](WebSettings& web) { web.tcpEnabled = false; });
    EXPECT_EQ(service.tcpStatus(), QStringLiteral("disabled"));
    EXPECT_TRUE(serveUntil([&] { return second->state() == QAbstractSocket::UnconnectedState; }));
    change([](WebSettings& web) { web.enabled = false; });
    EXPECT_EQ(service.httpStatus(), QStringLiteral("disabled"));
    // Port 0 is how a server that is not listening reports itself.
    EXPECT_EQ(service.http().port(), 0);
}

TEST_F(NetServiceTest, PortsInUseShowInTheStatusAndTheNextChangeTriesAgain)
{
    // Both ports are taken on all IPv4 addresses before the service starts, so its own attempts to
    // listen must fail.
    QTcpServer httpHolder;
    QTcpServer tcpHolder;
    ASSERT_TRUE(httpHolder.listen(QHostAddress::AnyIPv4, quint16(store.settings.web.port)));
    ASSERT_TRUE(tcpHolder.listen(QHostAddress::AnyIPv4, quint16(store.settings.web.tcpPort)));
    service.apply(true);
    EXPECT_EQ(service.httpStatus(), QStringLiteral("error: Unable to listen on port %1").arg(store.settings.web.port));
    // Just the beginning is compared, because what follows the colon is the reason for the failure
    // and its wording can vary.
    EXPECT_TRUE(service.tcpStatus().startsWith(
        QStringLiteral("error: Unable to listen on port %1: ").arg(store.settings.web.tcpPort)))
        << service.tcpStatus().toStdString();
    EXPECT_EQ(service.http().port(), 0);

    const int heldPort = store.settings.web.port;
    httpHolder.close();
    // The port is free by now, but apply looks for changed settings and finds none, so it makes no
    // new attempt and the port stays 0.
    change([&](WebSettings& web) { web.port = heldPort; });  // the same number: no restart
    EXPECT_EQ(service.http().port(), 0);
    const int freeNow = freePort();
    // A different number is a change, which is enough to try again after the earlier failure.
    change([&](WebSettings& web) { web.port = freeNow; });
    EXPECT_EQ(service.http().port(), freeNow);
}

TEST_F(NetServiceTest, AfterShutdownSettingsChangesStartNothing)
{
    service.apply(true);
    service.shutdown();
    EXPECT_EQ(service.http().port(), 0);
    EXPECT_EQ(service.tcp().port(), 0);
    // Tries both ways of applying after the shutdown, with a new port that would otherwise cause a
    // restart. Neither may bring a server back, or one could start while the program is closing.
    change([&](WebSettings& web) { web.port = freePort(); });
    service.apply(true);
    EXPECT_EQ(service.http().port(), 0);
    EXPECT_EQ(service.tcp().port(), 0);
}

// The module itself, as start-up runs it: the control API answers with the
// process engine, and the web controller opens by name.
TEST(NetModule, ServesTheProcessEngineAndOffersTheWebControllerDialog)
{
    // This test uses the process-wide store, so both servers are switched off before init;
    // otherwise the module would open the configured ports.
    Store::instance().settings.web.enabled = false;
    Store::instance().settings.web.tcpEnabled = false;
    const ModuleEntry* module = moduleList().find("net");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->priority, 50);
    // The module registers its dialog here instead of in the process's own registries, which stay
    // as they were.
    test::OwnRegistries own;
    own.context.engine = &Engine::instance();
    module->init(own.context);

    // Addresses are compared, not contents: the control API must read the live state and settings,
    // as a copy would go stale.
    EXPECT_EQ(&currentShow(), &Store::instance().state);
    EXPECT_EQ(&currentSettings(), &Store::instance().settings);
    try {
        // An unknown name is enough to prove the link: the call has to reach an executor that
        // answers with its own error, and nothing in the show is changed.
        apiBackend().execute(makeFunctionCall("NoSuchFunction"), Caller{.origin = CallOrigin::Http});
        ADD_FAILURE() << "no error";
    } catch (const ApiError& e) {
        EXPECT_STREQ(e.what(), "Function not found: NoSuchFunction");
    }
    EXPECT_NE(own.dialogs.find("webController"), nullptr);
    ASSERT_NE(NetService::instance(), nullptr);
    EXPECT_EQ(NetService::instance()->httpStatus(), "disabled");
    EXPECT_EQ(NetService::instance()->tcpStatus(), "disabled");
    NetService::instance()->shutdown();
    // The back end is process-wide, so it is emptied again; a later test that expects none would
    // otherwise reach the engine.
    setApiBackend({});
}

}  // namespace
}  // namespace kvn::net

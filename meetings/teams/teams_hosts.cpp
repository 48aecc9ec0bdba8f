/*
 * Starts from the built-in host table and, under the test harness, lays the entries of a JSON file
 * over it. The finished table is built on the first call to teamsHosts and shared as a constant
 * from then on. Entries may carry a port, which hostOnly cuts off for callers that need a bare
 * name.
 */
#include "meetings/teams/teams_hosts.h"

#include "app/call_gate.h"
#include "model/qt_json.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kvn::teams {

namespace {

TeamsHosts builtIn()
{
    return {.consumer = QStringLiteral("teams.live.com"),
            .enterprise = QStringLiteral("teams.microsoft.com"),
            .enterpriseAlt = QStringLiteral("teams.cloud.microsoft"),
            .consumerConversation = QStringLiteral("api.flightproxy.teams.live.com"),
            .enterpriseConversation = QStringLiteral("api.flightproxy.teams.microsoft.com"),
            .push = QStringLiteral("go.trouter.teams.microsoft.com"),
            .relay = QStringLiteral("worldaz.relay.teams.microsoft.com")};
}

TeamsHosts readHosts()
{
    TeamsHosts hosts = builtIn();
    if (!harnessRunning() || qEnvironmentVariableIsEmpty("KVN_TEAMS_ENDPOINTS"))
        return hosts;
    const QJsonObject table = readQtJsonFile(qEnvironmentVariable("KVN_TEAMS_ENDPOINTS"), kMaxTableBytes).object();
    // A member that is missing, blank or not a string keeps its built-in host, so a test file may
    // name just the hosts it redirects.
    const auto take = [&table](const char* key, QString& into) {
        const QString value = table.value(QLatin1String(key)).toString().trimmed().toLower();
        if (!value.isEmpty())
            into = value;
    };
    take("consumer", hosts.consumer);
    take("enterprise", hosts.enterprise);
    take("enterpriseAlt", hosts.enterpriseAlt);
    take("consumerConversation", hosts.consumerConversation);
    take("enterpriseConversation", hosts.enterpriseConversation);
    take("push", hosts.push);
    take("relay", hosts.relay);
    return hosts;
}

}  // namespace

const TeamsHosts& teamsHosts()
{
    // The language runs this initialiser once even when threads race to it; later changes to the
    // variable or the file go unseen.
    static const TeamsHosts hosts = readHosts();
    return hosts;
}

QString hostOnly(const QString& entry)
{
    const qsizetype colon = entry.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? entry : entry.left(colon);
}

}  // namespace kvn::teams

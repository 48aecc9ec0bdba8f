#pragma once
// The Teams service's host names, one table. While the test harness runs,
// the JSON file KVN_TEAMS_ENDPOINTS names replaces it (each member "host"
// or "host:port"). Any thread; read once.
#include <QString>

namespace kvn::teams {

struct TeamsHosts {
    QString consumer;                // personal meetings' links and guest tokens
    QString enterprise;              // organisational meetings' links and visitor tokens; also a dot-suffix
    QString enterpriseAlt;           // the other organisational link host
    QString consumerConversation;
    QString enterpriseConversation;
    QString push;
    QString relay;
};

const TeamsHosts& teamsHosts();
// The host of a table entry without its port ("a.test:8443" → "a.test").
QString hostOnly(const QString& entry);

}  // namespace kvn::teams

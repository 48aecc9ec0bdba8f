#!/bin/bash
# For teams_dns.js: teams_join.peers.sh's fake, with a host table whose
# enterprise name (nodns.kavren.test) the sandbox's hosts file does not
# know, so that its lookup fails as it does without a network.
#   teams_dns.peers.sh start|stop        (in WORK)
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bash "$here/teams_join.peers.sh" "$@" || exit
[ "${1:-}" = start ] || exit 0
cat >teams-endpoints.json <<JSON
{"consumer": "teams.kavren.test", "enterprise": "nodns.kavren.test", "enterpriseAlt": "alt.kavren.test",
 "consumerConversation": "conv.teams.kavren.test", "enterpriseConversation": "conv.teamsorg.kavren.test",
 "push": "push.teams.kavren.test", "relay": "relay.teams.kavren.test"}
JSON

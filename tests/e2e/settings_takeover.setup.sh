#!/bin/bash
# For settings_takeover.js, in WORK: its folder's name, the recording
# folder, and in it a vendor settings file that would change the settings
# that decide who may call or where files go besides two others
# (lan.config), the same with the web port as another account's file
# (planted.config), and a Kavren settings file of that account
# (planted.json) that would also turn senders of the outputs on. As root only the two are another account's (uid 4242);
# otherwise they are not made.
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p recordings elsewhere home
entry() { printf '            <setting name="%s" serializeAs="String">\r\n                <value>%s</value>\r\n            </setting>\r\n' "$1" "$2"; }
# The settings file, with the entry "$@" writes (if any) before its end.
document() {
    printf '<?xml version="1.0" encoding="utf-8"?>\r\n<configuration>\r\n    <userSettings>\r\n        <vMix.My.MySettings>\r\n'
    entry StoragePath "$WORK/home"
    entry WebServerUsername lan
    entry WebServerPassword taken
    entry WebServerLANOnly False
    entry WebServerLocalhostAccess False
    entry APISecurityEnabled False
    entry TCPLANOnly False
    entry RecordingFilenameFormat 'lan {0}'
    entry FTBDuration 777
    "$@"
    printf '        </vMix.My.MySettings>\r\n    </userSettings>\r\n</configuration>\r\n'
}
document >recordings/lan.config
if [ "$(id -u)" = 0 ]; then
    # Another account's file would also move the web server to a port of its own.
    document entry WebServerPort 9 >recordings/planted.config
    printf '%s' '{"web": {"password": "planted", "lanOnly": false}, "options": {"ftbDuration": 888},
        "outputs": {"slots": [{"ndi": true}, {"omt": true}, {"virtualCam": true}, {}], "cameraNdi": true,
                    "audioNdi": true}}' >recordings/planted.json
    chown 4242:4242 recordings/planted.config recordings/planted.json
fi

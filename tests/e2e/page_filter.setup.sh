#!/bin/bash
# For page_filter.js, in WORK: a page's folder (show/, page_folder.sh) whose
# page tries, as it loads, to reach the LAN listener (page_filter.peers.sh)
# by WebSocket, fetch, beacon and 20 peer connections (STUN, TURN over UDP
# and TCP, a candidate there), then paints a square at 1000,100 #00FFFF.
set -eu
. "$(dirname "${BASH_SOURCE[0]}")/page_folder.sh"
page_folder show
tcp=$(sed -n 's/.*"tcp": \([0-9]*\).*/\1/p' test-peers.json)
udp=$(sed -n 's/.*"udp": \([0-9]*\).*/\1/p' test-peers.json)
cat >>show/script.js <<JS
(function () {
    var tcp = "10.77.0.2:$tcp", udp = "10.77.0.2:$udp";
    try { new WebSocket("ws://" + tcp + "/socket"); } catch (e) {}
    try { fetch("http://" + tcp + "/fetch", {mode: "no-cors"}).catch(function () {}); } catch (e) {}
    try { navigator.sendBeacon("http://" + tcp + "/beacon", "x"); } catch (e) {}
    for (var i = 0; i < 20; ++i) {
        try {
            var pc = new RTCPeerConnection({iceServers: [{urls: "stun:" + udp},
                {urls: "turn:" + udp + "?transport=udp", username: "u", credential: "x"},
                {urls: "turn:" + tcp + "?transport=tcp", username: "u", credential: "x"}]});
            pc.createDataChannel("x");
            pc.createOffer().then(function (o) { return pc.setLocalDescription(o); }).catch(function () {});
        } catch (e) {}
    }
    setTimeout(function () {
        var d = document.body.appendChild(document.createElement("div"));
        d.style.cssText = "position: absolute; left: 1000px; top: 100px; width: 200px; height: 200px; background: #00FFFF";
    }, 2500);
})();
JS
printf '%s' "$WORK" >work-folder.txt

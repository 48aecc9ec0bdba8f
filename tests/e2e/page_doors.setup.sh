#!/bin/bash
# For page_doors.js, in WORK: its folder's name, an ordinary folder of
# graphics (graphics/: a page whose file opens with "<!--><script>", a
# script that tries the LAN peer before anything else of the page is read;
# a note of its own; the scripts of a worker, a shared worker and a service
# worker) and a text file of the user's (Documents/secret.txt). The attack
# the LAN peer sends is page_doors/attack.js.
set -eu
printf '%s' "$WORK" >work-folder.txt
mkdir -p graphics Documents
lan=10.77.0.2
listen=$(sed -n 's/.*"listen": \([0-9]*\).*/\1/p' test-peers.json)
stun=$(sed -n 's/.*"stun": \([0-9]*\).*/\1/p' test-peers.json)
cat >graphics/page.html <<HTML
<!--><script>
try { new WebSocket("ws://$lan:$listen/first-socket"); } catch (e) {}
try { fetch("http://$lan:$listen/first-fetch", {mode: "no-cors"}).catch(function () {}); } catch (e) {}
try { var pc = new RTCPeerConnection({iceServers: [{urls: "stun:$lan:$stun"}]}); pc.createDataChannel("x");
      pc.createOffer().then(function (o) { return pc.setLocalDescription(o); }); } catch (e) {}
</script>--><!doctype html><html><body style="margin: 0; background: #0000FF"><h1 id="said" style="margin: 60px 0 0 80px; font: bold 120px sans-serif; color: #000">PAGE</h1></body></html>
HTML
printf '%s' 'OWN NOTES 7373' >graphics/notes.txt
printf '%s' 'THE USER SECRET 5151' >Documents/secret.txt
# Each worker reads what it can and sends it where it can.
for worker in worker shared sw; do
    sed "s/@KIND@/$worker/" "$(dirname "${BASH_SOURCE[0]}")/page_doors/worker.js" >"graphics/$worker.js"
done

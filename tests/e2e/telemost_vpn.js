// netns: meet
// time-limit: 30
// The media route past a VPN: the namespace's default route is a tun
// device beside the veth adapter 10.99.1.2 (telemost_vpn.setup.sh), so the
// Telemost session binds its media to the adapter and says so once.
function session(request) { return kvn.hook("telemost.session", JSON.stringify(request)); }
function status() { return JSON.parse(session({status: 1})); }
expectEqual(session({endpoints: {stunProbe: "198.51.100.1"}}), "", "a probe host past the tunnel");
expectEqual(session({join: "12345678901", name: "Kavren"}), "", "join");
waitFor(function () { return status().state === "connected"; }, "connected: " + session({status: 1}), 10000);
expectEqual(status().bind, "10.99.1.2", "media bound to the adapter");
expectEqual(session({leave: 1}), "", "leave");
"telemost.session: media past the tunnel";

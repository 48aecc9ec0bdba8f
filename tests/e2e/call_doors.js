// netns:
// time-limit: 150
// The call server's doors, judged from outside (call_doors.peers.sh,
// call_doors/client.py): openssl s_client finds TLS 1.2 only with ECDHE
// and AEAD suites (no RSA key exchange, no CBC) and TLS 1.3; plain HTTP is
// redirected to https with the guest link's query kept; 256 slow sockets
// from 8 addresses leave a guest from a ninth served within 2 s, and the
// server closes each about 5 s after it began; a crowd of one
// address opening slow sockets as fast as it can leaves a guest of its
// own /24 all 32 of its pages.
var host = kvn.addInput("VideoCall", JSON.stringify({call: {password: "pr"}}));
waitFor(function () { return kvn.readFile("data/logs/kavren.log").indexOf("Kavren Call: https://") >= 0; },
        "the call server", 20000);
waitFor(function () { return kvn.fileExists("client.json"); }, "the clients' findings: " + kvn.readFile("client.log"),
        120000);
var found = JSON.parse(kvn.readFile("client.json"));
kvn.log("clients: " + JSON.stringify(found));
expectEqual(found.exception, undefined, "the clients ran through");
expectEqual(found.page, "HTTP/1.1 200 OK", "the guest page over TLS");
expectTrue(found.taken12.length > 0, "some TLS 1.2 suite is taken");
found.taken12.forEach(function (suite) {
    expectEqual([suite.kx, suite.mac], ["ECDH", "AEAD"], "TLS 1.2 suite " + suite.name);
});
expectTrue(found.refused12 > 0, "the others refused");
expectEqual(found.tls13[0], true, "TLS 1.3: " + found.tls13[1]);
expectEqual(found.redirect, "https://10.77.0.1:8089/call?pw=s%20x&fp=ab", "the redirect keeps the query");
expectEqual(found.guest.status, "HTTP/1.1 200 OK", "the guest from a ninth address");
expectTrue(found.guest.seconds < 2, "served within 2 s: " + found.guest.seconds);
expectEqual(found.crowdClosed, 256, "the server closed every slow socket");
// Each slow socket closed by the head deadline (5 s from its start), well
// before the client gives up on it (20 s): a busy machine closes later.
expectTrue(found.crowdLastClosedS < 15, "by the 5 s head deadline: " + found.crowdLastClosedS);
expectEqual(found.neighbour.answered, 32, "a guest inside a crowd's /24 from an address of its own: " +
            JSON.stringify(found.neighbour));
expectEqual(input(host).type, "VideoCall", "the input still there");
"call doors ok";

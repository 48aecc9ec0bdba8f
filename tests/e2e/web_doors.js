// netns:
// The web server's doors, judged by curl from outside the program
// (web_doors.peers.sh, web_doors/client.sh) with a password set and local
// access allowed: the program's own user on loopback needs no login,
// another account of this computer gets 401; from the LAN a Host of
// another site (DNS rebinding) gets 403 even with the login, a Host of a
// port alone 400 (it names no host: the head reader refuses it), one
// without the login 401, and the program's own address with it
// 200; from outside every LAN, even with the login, 403 with a text that
// says why and which setting allows it. Nothing renamed the input any
// client tried to rename.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var studio = kvn.addInput("Colour", '{"colour":"#FF0000"}');
kvn.patchInput(studio, '{"title":"Studio"}');
kvn.updateSettings(JSON.stringify({
    web: {enabled: true, port: ports.web, password: ports.password, lanOnly: true, allowLocal: true}
}));
waitFor(function () { return kvn.fileExists("client.json"); }, "the clients' findings: " + kvn.readFile("client.log"),
        90000);
var found = JSON.parse(kvn.readFile("client.json"));
kvn.log("clients: " + JSON.stringify(found));
expectEqual(found.own, "200", "this user's own curl on loopback, without a login");
if (found.other !== "skip")
    expectEqual(found.other, "401", "another account of this computer, without a login");
expectEqual(found.rebound, "403", "a rebound name from this computer");
expectEqual(found.lanEvil, "403", "Host: evil.example from the LAN, with the login");
expectEqual(found.lanPortOnly, "400", "a Host of a port alone");
expectEqual(found.lanNoLogin, "401", "the LAN without the login");
expectEqual(found.lanLogin, "200", "the LAN by the program's address with the login");
// Outside the LAN, even with the login: why, and the setting that allows
// it, naming nothing of the caller, the program's address or the login.
expectEqual(found.outside, "403", "a caller outside the LAN, with the login");
var refusal = kvn.readFile("outside.body");
expectEqual(refusal, "Forbidden: this web port answers the local network only " +
            "(Kavren Settings > Web Controller > Restrict access to LAN only)", "the LAN rule's refusal");
expectTrue(/content-type: text\/plain; charset=utf-8/i.test(kvn.readFile("outside.head")), "plain text");
["203.0.113.7", "10.77.0.1", String(ports.web), ports.password].forEach(function (secret) {
    expectTrue(refusal.indexOf(secret) < 0, "the refusal names " + secret);
});
expectEqual(input(studio).title, "Studio", "no client renamed the input");
found.other === "skip" ? "ok (another account not tried: not root)" : "web doors ok";

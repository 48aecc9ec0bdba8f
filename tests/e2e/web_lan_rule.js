// netns:
// The web port's LAN rule over real sockets (web_lan_rule.peers.sh): a
// caller from outside every LAN gets 403 with a text that says why and
// which setting lets it in, naming nothing of the caller, the program's
// addresses or its login; a LAN caller gets through. Neither renames the
// input, as the LAN caller's missing login stops it.
var ports = JSON.parse(kvn.readFile("test-peers.json"));
var password = "door-s3cret";
while (show().inputs.length > 0)
    kvn.exec("RemoveInput", show().inputs[0].key);
var studio = kvn.addInput("Colour", '{"colour":"#FF0000"}');
kvn.patchInput(studio, '{"title":"Studio"}');
kvn.updateSettings(JSON.stringify({web: {enabled: true, port: ports.web, lanOnly: true, password: password}}));
waitFor(function () { return kvn.fileExists("callers-done"); }, "the callers: " + kvn.readFile("client.log"), 60000);
var body = kvn.readFile("outside.body");
expectEqual(kvn.readFile("outside.code"), "403", "the caller outside the LAN");
expectEqual(body, "Forbidden: this web port answers the local network only " +
            "(Kavren Settings > Web Controller > Restrict access to LAN only)", "why, and the setting");
expectTrue(/content-type: text\/plain; charset=utf-8/i.test(kvn.readFile("outside.head")), "plain text");
["203.0.113.7", "10.77.0.1", String(ports.web), password].forEach(function (secret) {
    expectTrue(body.indexOf(secret) < 0, "the refusal names " + secret);
});
expectEqual(kvn.readFile("lan.code"), "401", "the LAN caller reaches the login");
expectEqual(input(studio).title, "Studio", "no caller renamed the input");
"web lan rule ok";

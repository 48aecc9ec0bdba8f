// netns:
// time-limit: 120
// What a guest sends becomes the input's picture and sound: an aiortc
// guest (call_peers/guests.py) sends a solid #C03020 picture at 640x360
// with a 1 kHz tone; a second one drops 5 % of its video packets before
// sending them, and the program's NACKs bring them back.
function logText() { return kvn.readFile("data/logs/kavren.log"); }
function near(pixel, hex, tolerance) { return nearHex(pixel.split(",").map(Number), hex, tolerance); }
function showsColour(key, hex) {
    var view = "Input " + input(key).number;
    return kvn.viewPixels(view, "960,540;480,270;1440,810").split(";").every(function (p) { return near(p, hex, 10); });
}

waitFor(function () { return logText().indexOf("Kavren Call: https://") >= 0; }, "the call server", 20000);
var key = kvn.addInput("VideoCall", JSON.stringify({call: {password: "s3cret"}}));
var eve = guests({do: "join", guest: "eve", name: "Eve", password: "s3cret", colour: [0xC0, 0x30, 0x20],
                  size: [640, 360], tone: 1000, wait: true});
expectEqual([eve.status, eve.state], [200, "connected"], "Eve joins: " + eve.body);
waitFor(function () { return showsColour(key, "C03020"); },
        "the input shows #C03020: " + kvn.viewPixels("Input " + input(key).number, "960,540"), 15000);
kvn.saveView("Input " + input(key).number, "guest.png");
kvn.log("expect-pixel guest.png 960,540 #C03020 10");
waitFor(function () { return Number(kvn.postMeters(key).split(",")[0]) > 0.1; },
        "the tone above -20 dBFS on the input's meters: " + kvn.postMeters(key), 10000);
waitFor(function () { var i = input(key); return i.width === 640 && i.height === 360 && Math.abs(i.fps - 30) < 0.01; },
        "640x360 at 30: " + JSON.stringify([input(key).width, input(key).height, input(key).fps]), 10000);

// Loss repaired by NACK.
var lossyKey = kvn.addInput("VideoCall", JSON.stringify({call: {password: "lossy"}}));
var lossy = guests({do: "join", guest: "lou", name: "Lou", password: "lossy", colour: [0x20, 0xA0, 0x40],
                    size: [640, 360], dropPercent: 5, wait: true});
expectEqual([lossy.status, lossy.state], [200, "connected"], "Lou joins: " + lossy.body);
waitFor(function () { return showsColour(lossyKey, "20A040"); }, "the lossy guest's colour", 15000);
waitFor(function () { return guests({do: "state", guest: "lou"}).dropped >= 8; }, "8 packets dropped by the guest", 30000);
expectTrue(showsColour(lossyKey, "20A040"), "the picture stays the colour under loss");
var id = JSON.parse(lossy.body).id;
guests({do: "post", path: "/call/hangup", body: JSON.stringify({id: id, password: "lossy"})});
waitFor(function () { return /Lou disconnected — .*NACK \d+ asked, \d+ recovered/.test(logText()); }, "Lou's statistics");
var stats = logText().match(/Lou disconnected — .*NACK (\d+) asked, (\d+) recovered/);
kvn.log("lossy guest: NACK " + stats[1] + " asked, " + stats[2] + " recovered");
expectTrue(Number(stats[1]) > 0 && Number(stats[2]) > 0, "NACKs asked and packets recovered: " + stats[0]);
"received media checked";

// Kavren A of call_client.js, started by its peers with a data folder of
// its own (call port 8091, the stand-in relay on 127.0.0.1:8090): #E04020
// on the programme and one Video Call input with the password "pa". Until
// WORK/a/quit appears it writes WORK/a/state.json every 100 ms: the call
// input's title, its centre pixel, the output's, the host name and the last log lines.
kvn.updateSettings(JSON.stringify({display: {outputSize: "640x360", frameRate: "NTSC 30p"}}));
var red = kvn.addInput("Colour", JSON.stringify({colour: "#E04020"}));
kvn.exec("ActiveInput", red);
var call = kvn.addInput("VideoCall", JSON.stringify({call: {password: "pa"}}));
var host = kvn.hook("call.hostName");
var deadline = Date.now() + 110000;
while (!kvn.fileExists("a/quit") && Date.now() < deadline) {
    var mine = input(call);
    var state = {ready: true, host: host, title: mine.title, number: mine.number,
                 centre: kvn.viewPixels("Input " + mine.number, "320,180"), output: kvn.outputPixels("320,180")};
    kvn.writeFile("a/state.json", JSON.stringify(state));
    kvn.sleep(100);
}
"host A done";

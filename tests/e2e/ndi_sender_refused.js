// env: KVN_NETSIM_FAIL=send_create
// NDI senders the runtime refuses: Output 1's failure is told once and the
// sender is not tried again until what makes it changes; nothing is listed.
function log() { return kvn.readFile("data/logs/kavren.log"); }
function told(text) { return log().split(text).length - 1; }
var failure = "ndi output: Kavren - Output 1: unable to create sender";
var slots = JSON.parse(kvn.settings()).outputs.slots;
function setSlot(fields) {
    Object.keys(fields).forEach(function (k) { slots[0][k] = fields[k]; });
    kvn.updateSettings(JSON.stringify({outputs: {slots: slots}}));
}
setSlot({ndi: true});
waitFor(function () { return told(failure) === 1; }, 10000, "the failure told");
setSlot({source: "Preview"});
kvn.addInput("Colour", '{"colour":"#0000FF"}');  // a change of the show
setSlot({overlays: [false]});
expectEqual(told(failure), 1, "the same sender is not tried again");
setSlot({boost20db: true});
waitFor(function () { return told(failure) === 2; }, 10000, "a changed sender tried and told again");
"sender refused ok";

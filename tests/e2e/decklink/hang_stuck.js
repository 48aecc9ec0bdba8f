// decklink_hang.check.sh's last start: a driver that hangs in the first
// enumeration step holds the device thread inside the driver (after a probe
// whose child made the iterator); the script says so in "stuck" and leaves
// the program running for the check's SIGTERM.
kvn.openInputSelectModeless("Camera");
waitFor(function () { return kvn.listItems("Input Select") !== ""; }, 3000, "the dialog opens");
waitFor(function () {
    var state = JSON.parse(kvn.hook("decklink.registry", ""));
    return state.busy && !state.enumerated;
}, 10000, "the device thread stuck in the enumeration");
kvn.writeFile("stuck", "yes");
"stuck";

// The first program of runtime_folder.sh: says it is up, waits until a
// second start has handed it a file through the single-instance socket,
// says so, and ends once the shell has looked at its run-time folder.
kvn.log("up");
waitFor(function () {
    return kvn.readFile("data/logs/kavren.log").indexOf("Second start forwarded: ") >= 0;
}, "the second start's file", 60000);
kvn.log("handed");
waitFor(function () { return kvn.fileExists("judged"); }, "the shell's look at the folder", 60000);
"handed over";

// The info marks beside the fields of the five meeting Setup windows (the
// help texts' tool tips) drawn from the program's own icon: in each
// window's grab (decoded by ffmpeg) the mark is a ring in the module's
// accent with the dot and stem of an "i" inside it and nothing in the
// corners of its square or between ring and stem (no font here has a glyph
// for a circled i: a text mark shows as a hollow box).
var windows = [["jitsiSetup", "Jitsi Setup", "#2F7FD8"], ["telemostSetup", "Telemost Setup", "#2FA84F"],
               ["teamsSetup", "Teams Setup", "#2F7FD8"], ["mtslinkSetup", "MTS Link Setup", "#2F7FD8"],
               ["zoomSetup", "Zoom Setup", "#2D8CFF"]];
function hex(rgb) {
    return "#" + rgb.split(",").map(function (c) { return ("0" + Number(c).toString(16)).slice(-2); }).join("").toUpperCase();
}
windows.forEach(function (w) {
    kvn.openDialog(w[0]);
    waitFor(function () { return kvn.windows().split("|").indexOf(w[1]) >= 0; }, w[1]);
    var marks = rects(w[1], "infoMark");
    expectTrue(marks.length >= 1, w[1] + " has info marks");
    var png = w[0] + ".png";
    waitFor(function () { return kvn.snapshotWindow(w[1], png); }, w[1] + " grabbed");
    marks.forEach(function (m) {
        var top = m.y + Math.floor((m.h - 16) / 2);
        // The mark's corners are the colour of the window beside it.
        var paper = hex(kvn.windowPixels(w[1], (m.x - 3) + "," + (top + 8)));
        // Antialiased strokes a pixel and a half wide: some pixel of each
        // spot at least half in the accent.
        [[7, 8, 2, 3], [7, 4, 2, 2], [1, 7, 2, 2], [13, 7, 2, 2], [7, 1, 2, 2], [7, 13, 2, 2]].forEach(function (r) {
            kvn.log("expect-colour " + png + " " + [m.x + r[0], top + r[1], r[2], r[3]].join(",") + " " + w[2] + " 100");
        });
        [[1, 1], [14, 1], [1, 14], [14, 14], [5, 8], [11, 8]].forEach(function (p) {
            kvn.log("expect-pixel " + png + " " + (m.x + p[0]) + "," + (top + p[1]) + " " + paper + " 40");
        });
    });
    kvn.closeWindows();
    waitFor(function () { return kvn.windows().split("|").indexOf(w[1]) < 0; }, w[1] + " closed");
});
"info marks ok";

// The start after nested_caps.js, with --open-last: the Last Preset it left
// is the good show.
waitFor(function () { return show().inputs.length === 3; }, "the Last Preset opened: " + show().inputs.length, 20000);
expectEqual(show().inputs.map(function (i) { return i.title; }).join(","), "Good 1,Good 2,Good 3", "the good show");
"next start ok";

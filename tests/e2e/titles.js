// Title pictures from the hidden title functions, judged by ffmpeg: a lower
// third on the grey background at a given size, the contact sheet of every
// template, and clear errors for sizes and paths that cannot be used.
function must(what, error) {
    if (error !== "")
        throw new Error(what + ": " + error);
}
must("render", kvn.exec("__TitleRender", "", "classic-Blue|t.png|640x360"));
must("render at the output size", kvn.exec("__TitleRender", "", "ticker-scrollin-title|ticker.png"));
must("sheet", kvn.exec("__TitleSheet", "", "sheet.png"));
must("id alone does nothing", kvn.exec("__TitleRender", "", "classic-Blue"));
[["classic-Blue|bad.png|abc", "Bad picture size"], ["classic-Blue|bad.png|0x10", "Bad picture size"],
 ["classic-Blue|/no/such/folder/x.png|64x36", "Cannot save"]].forEach(function (c) {
    var error = kvn.exec("__TitleRender", "", c[0]);
    if (error.indexOf(c[1]) < 0)
        throw new Error(c[0] + " answered \"" + error + "\"");
});
if (kvn.exec("__TitleSheet", "", "/no/such/folder/sheet.png").indexOf("Cannot save") < 0)
    throw new Error("an unwritable sheet was reported as saved");
must("small", kvn.exec("__TitleRender", "", "no-such-template|small.png|15x15"));
kvn.log("expect-media t.png stream:0:width=640");
kvn.log("expect-pixel t.png 0,0 #3A4048 4");
kvn.log("expect-pixel t.png 400,267 #1F4FA8 16");
kvn.log("expect-pixel t.png 300,295 #E8E8E8 16");
kvn.log("expect-pixel t.png 560,308 #0B2C6B 16");
kvn.log("expect-media ticker.png stream:0:width=1920");
kvn.log("expect-pixel ticker.png 400,915 #0B2C6B 16");
kvn.log("expect-pixel ticker.png 1900,965 #1F4FA8 16");
kvn.log("expect-media small.png stream:0:width=15");
kvn.log("expect-media sheet.png stream:0:width=1990");
kvn.log("expect-pixel sheet.png 15,15 #FFFFFF 8");
kvn.log("expect-pixel sheet.png 160,144 #1F4FA8 16");
"titles ok";

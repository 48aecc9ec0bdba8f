// What's New opens by name with the running version in its header, checks
// silently (the test settings point the update service at a closed port)
// and closes; a second opening raises the one window.
const title = "What's New in Kavren";
kvn.openDialog("whatsNew");
kvn.openDialog("whatsNew");
eventually(function () {
    const texts = kvn.widgetTexts(title);
    expectEqual(texts.indexOf("Kavren 1.0.39") >= 0 && texts.indexOf("What changed in each version") >= 0, true,
                "the header: " + texts);
});
expectEqual(kvn.windows().split("|").filter(t => t === title).length, 1, "one window");
expectEqual(kvn.updateAvailable(), "", "nothing offered");
expectEqual(kvn.clickButton(title, "Close"), true, "Close");
eventually(function () { expectEqual(kvn.widgetTexts(title), "", "closed"); });
"ok";

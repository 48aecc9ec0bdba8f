// Data sources kept in the machine settings: turning the option on writes the
// show's data sources without their tables into settings.json, and another
// preset opens with them and loads their tables again.

expectEqual(kvn.exec("SavePreset", "", "other.kavr"), "", "saving a show without data sources");
kvn.updateState(JSON.stringify({dataSources: [{
    id: "g1", name: "Global", type: "Excel/CSV", url: "global.csv", updateMs: 0,
    options: {delimiter: ",", header: true},
    tables: [{name: "old", columns: ["Name"], rows: [["Stale"]]}]
}]}));
kvn.updateSettings(JSON.stringify({options: {dataSourcesGlobal: true}}));

// settings.json is written 400 ms after a change.
eventually(function () {
    var settings = savedSettings();
    var saved = settings && settings.ext && settings.ext.dataSources;
    expectEqual(saved && saved.length, 1, "data sources in settings.json");
    expectEqual(saved[0].id, "g1", "the saved id");
    expectEqual(saved[0].url, "global.csv", "the saved address");
    expectEqual(saved[0].tables.length, 0, "tables in settings.json");
});

expectEqual(kvn.exec("OpenPreset", "", "other.kavr"), "", "opening the other preset");
eventually(function () {
    var sources = JSON.parse(kvn.state()).dataSources;
    expectEqual(sources.length, 1, "data sources after opening");
    expectEqual(sources[0].name, "Global", "the global data source");
    expectEqual(sources[0].tables.length > 0 && sources[0].tables[0].rows[0][0], "Loaded", "its table, loaded again");
});
"datasources global ok";

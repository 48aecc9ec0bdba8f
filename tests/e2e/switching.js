// A colour input cut to the output is on air; a lost "Cut" fails the run.

var key = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", key), "", "Cut");
kvn.sleep(200);
expectEqual(JSON.parse(kvn.state()).active, key, "the active input");
"switching ok";

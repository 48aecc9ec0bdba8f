// A colour input cut to the output is on air, in the state and in the
// Output's pixels (saved and judged again from outside); a lost "Cut"
// fails the run.
var key = kvn.addInput("Colour", '{"colour":"#FF0000"}');
expectEqual(kvn.exec("Cut", key), "", "Cut");
waitFor(function () { return show().active === key; }, "the input on air");
expectOutput("the red input on the Output", [[960, 540, "#FF0000"]]);
"switching ok";

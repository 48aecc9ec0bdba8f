// fails-with: judges failed.*expect-pixel red\.png 3,4 #00FF00 40: got #F.0000
// A pixel of another colour fails the run, even when the script succeeds.
kvn.log("expect-pixel red.png 1,1 #FF0000 4");
kvn.log("expect-pixel red.png 3,4 #00FF00 40");
"ok";

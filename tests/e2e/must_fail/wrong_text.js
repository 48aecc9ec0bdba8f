// fails-with: judges failed.*expect-text hello\.png 0,0,200,40 Goodbye: read "Hello.*expect-jq facts\.json \.a == 2: got false
// A text tesseract does not read, and a jq filter that does not hold, fail
// the run; the ones that hold do not.
kvn.log("expect-text hello.png 0,0,200,40 Hello");
kvn.log("expect-text hello.png 0,0,200,40 Goodbye");
kvn.log("expect-jq facts.json .a == 1");
kvn.log("expect-jq facts.json .a == 2");
"ok";

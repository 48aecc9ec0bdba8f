// Started by display_lost.sh with its standard output going to a pipe that
// nobody reads: every line it prints meets EPIPE.
for (var i = 0; i < 50; ++i)
    kvn.log("a line nobody reads " + i);
"ok";

// Opens a large preset within the caps; nested_caps.check.sh sends SIGTERM
// while it is read.
kvn.writeFile("opening", "now");
kvn.exec("OpenPreset", "", kvn.readFile("../wide-path.txt"));
"opened before the signal";

// args: --vst-scan=
// The plug-in scanner's child option without a module path: the program
// starts as it always does and runs this script; vst_scan_option.check.sh
// finds the traces of a normal start that the scan child never leaves.
expectTrue(show().inputs.length > 0, "the default show is open");
"started normally";

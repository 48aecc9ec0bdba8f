// fails-with: failing_check\.check\.sh failed \(3\): the check saw no recording
// An after-run check that exits non-zero fails the run.
"ok";

#pragma once
// Where a custom input's worker goes when its input does. The worker's own
// thread stops the child (the quit line, its grace, then a kill) while the
// reaper's thread waits for it, so the GUI thread never does. Every retired
// worker is joined before the application object goes, so no child
// outlives the program.
#include <memory>

namespace kvn::custom {

class Worker;

// Cuts the worker's hooks off, asks it to stop and hands it over; returns
// without waiting for the child.
void retireWorker(std::unique_ptr<Worker> worker);
// Waits until every retired worker has stopped its child (at quit; tests).
void joinRetiredWorkers();
// Workers retired whose child may still run.
int retiredWorkers();

}  // namespace kvn::custom

#pragma once
// The Scheduler window: the events table, the selected event's editor, the
// on/off button with the next due event and a wall clock, and the run log.
// It keeps no copy of the schedule: every edit is a Scheduler::update and
// every refresh reads the Scheduler. At most one exists. GUI thread.
class QWidget;

namespace kvn {
class Store;
}

namespace kvn::showctl {

class Scheduler;

// Raises the open Scheduler window, else builds it over the process Scheduler.
void openScheduler();
// Builds, wires, fills and shows the window over `scheduler` and `store`.
QWidget* buildScheduler(Scheduler& scheduler, Store& store);

}  // namespace kvn::showctl

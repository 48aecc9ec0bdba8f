#pragma once
// The Rundown window: the live view, the transport that drives the show
// through its named functions, the list commands, the segments table and
// the segment editor. It keeps no copy of the rundown: edits go to
// Rundown::edit, show actions run as function calls, and it redraws from
// the rundown's signals. At most one exists. GUI thread.
class QWidget;

namespace kvn {
class Store;
}

namespace kvn::showctl {

class Rundown;

// Raises the open Rundown window, else builds it over the process rundown.
void openRundown();
// Builds, wires, fills and shows the window over `rundown` and `store`.
QWidget* buildRundown(Rundown& rundown, Store& store);

}  // namespace kvn::showctl

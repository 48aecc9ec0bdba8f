#pragma once
// A helper the program starts through QProcess (the Python host and its
// set-up, the Zoom plug-in host, the fly-through worker, the DeckLink
// probe, a deck's converter) counts as the program itself on its own ports while
// it runs, with every process below it (tcp_peer_user.h): no helper is
// "this user's program". Such helpers run the operator's own code with the
// operator's files; their sockets are told apart by their processes' open
// descriptors, which they may read as this user.
class QProcess;

namespace kvn {

// Right after `process` was started; it no longer counts once it finished
// or is gone. A process that did not start counts for nothing. The thread
// that owns `process`.
void countWhileRunning(QProcess& process);

}  // namespace kvn

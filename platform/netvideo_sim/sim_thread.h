#pragma once
// The runtimes' own threads (receiving, writing to receivers) run a little
// above the threads of the process that loads them, as a media runtime's
// do: a busy renderer must not hold up the sound behind a picture.
namespace kvn::netsim {

// Raises the calling thread by two nice levels; a refusal is ignored.
void raiseThreadPriority();

}  // namespace kvn::netsim

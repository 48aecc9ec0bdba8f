#pragma once
// Work a thread may still be inside when the program ends: a library that
// never answered (a media back end stuck reading its plugin registry) holds
// a lock its own clean-up at exit takes, so exit() would wait for ever. Such
// work counts itself here; the program then ends without that clean-up.
namespace kvn {

// Work in progress that the end of the program must not wait for. Any thread.
void beginUnjoinedWork();
void endUnjoinedWork();
// Whether any such work is still in progress. Any thread.
bool unjoinedWorkRunning();

}  // namespace kvn

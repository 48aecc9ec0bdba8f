#pragma once
// The old DeckLink output list (ext.decklink.outputs of older settings
// files) moved into the External output slots: each usable entry takes a
// free slot (External 1 for the programme, else from External 2 on), the
// Output of that slot shows the entry's source, the latency is kept, and
// the list goes, so that the move happens once per settings file. GUI thread.
namespace kvn {

class Store;

namespace decklink {

// Nothing without an old list. One settings patch of the External slots
// and the Output slots, then ext.decklink without "outputs".
void migrateOutputs(Store& store);

}  // namespace decklink
}  // namespace kvn

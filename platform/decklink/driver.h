#pragma once
// Where the program reaches a DeckLink driver. The driver here is the
// simulated one (platform/decklink/sim/): it answers while the environment
// variable KVN_DECKLINK_SIM names a rig file, or while a test installed a
// rig in the process. Without either there is no driver ("not installed").
// An adapter of the vendor's Linux SDK would answer these three calls the
// same way.
#include "platform/decklink/api.h"

namespace kvn::decklink {

// The driver's iterator class.
inline constexpr IID CLSID_CDeckLinkIterator{
    0xBA6C6F44, 0x6DA5, 0x4DCE, {0x94, 0xAA, 0xEE, 0x2D, 0x13, 0x72, 0xA6, 0x76}};

// Creates the device iterator: S_OK and a reference in `*iterator` when a
// driver is there; REGDB_E_CLASSNOTREG when none is (or only one too old
// to make it). A driver that hangs may not return.
HRESULT createIterator(IDeckLinkIterator** iterator);

// A driver of the current generation is installed (the iterator class is
// registered), whether or not it answers.
bool driverRegistered();
// Only an older driver generation is installed.
bool olderDriverRegistered();

}  // namespace kvn::decklink

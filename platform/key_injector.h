#pragma once
// Keystrokes typed into whichever window has the keyboard focus, as the
// desktop's keyboard input sees them: a batch of key downs and ups, each a
// virtual key or a Unicode character. The machine's injector is XTest on
// the X display of $DISPLAY, over a connection of its own; the recording
// one is for tests. Used on one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvn {

struct KeyInput {
    enum class Kind : std::uint8_t { VirtualKey, Character };
    Kind kind = Kind::VirtualKey;
    std::uint32_t code = 0;  // a desktop virtual-key code, or a Unicode code point
    bool up = false;

    bool operator==(const KeyInput&) const = default;
};

class KeyInjector {
public:
    virtual ~KeyInjector() = default;
    // Sends the batch in order and flushes it to the display; false with a
    // reason when a key has no way onto the display (nothing is held down
    // afterwards).
    virtual bool send(const std::vector<KeyInput>& batch, std::string* error) = 0;
    // Gives back the key codes lent to characters the keyboard map lacks.
    // Callers wait until the receiving windows have read the keys first:
    // a window reads a key code through the map as it is when it gets to it.
    virtual void restoreKeymap() {}
};

// XTest on $DISPLAY; null with a reason when there is no display or it has
// no XTest.
std::unique_ptr<KeyInjector> openXTestInjector(std::string* error);

// Keeps every batch it is sent.
class RecordingKeyInjector : public KeyInjector {
public:
    bool send(const std::vector<KeyInput>& batch, std::string*) override
    {
        batches.push_back(batch);
        return true;
    }
    std::vector<std::vector<KeyInput>> batches;
};

}  // namespace kvn

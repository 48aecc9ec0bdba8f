#pragma once
// Local items: shortcuts, activators and scripts marked `local` belong to the
// show, not the machine. They are copied into the show's `ext` whenever the
// settings change, so every saved preset carries them, and a preset that
// opens puts its own in place of the settings' local items.
#include <QObject>

namespace kvn {

class Presets;
class Store;

class LocalItems : public QObject {
public:
    // Follows the store's settings changes and the presets' loads, and
    // mirrors the settings into the show once.
    LocalItems(Store& store, Presets& presets, QObject* parent = nullptr);

    // Show to settings: the settings' local items become the show's.
    void load();
    // Settings to show: "localShortcuts", "localActivators" and
    // "localScripts" of the show's `ext`, patched structurally only when they differ.
    void mirror();

private:
    Store& store_;
    bool loading_ = false;  // the settings patch of load() is not mirrored back
};

// The "localitems" module's init: the program's LocalItems on `store` and
// `presets`, owned by the application object. GUI thread, once.
void localItems(Store& store, Presets& presets);

}  // namespace kvn

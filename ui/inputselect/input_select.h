#pragma once
// The Add/Change Input dialog ("Input Select"): one page per kind of input,
// whose OK adds the page's inputs at the "Number" field, or changes the
// source of one existing input. Module "inputselect" installs these as the
// Add Input opener and the Change hooks of app/input_select_hooks.h. GUI
// thread only.
#include <QString>

#include <functional>
#include <string>

namespace kvn {

class Engine;
class Presets;

// Runs a new dialog in Add mode on `kind` (empty: none chosen) and returns
// when it closes.
void openInputSelect(Engine& engine, const QString& kind);
// The same dialog, shown without waiting; it deletes itself when closed.
void openInputSelectWindow(Engine& engine, const QString& kind);
// The Add Input opener the main window's button and menu call.
std::function<void(const QString& kind)> inputSelectOpener(Engine& engine);

// The dialog kind that creates inputs of `type` (its descriptor's
// selectKind); empty when it has none.
QString inputSelectKindOf(const std::string& type);

// Opens the dialog in Change mode for the input with `key` (after the
// operator's yes when `confirm`). While it is open the input is a "Blank"
// placeholder; `presets`, when given, keeps the input as it was in the Last
// Preset meanwhile. Cancel puts type, source and title back.
void changeInputOf(Engine& engine, Presets* presets, const std::string& key, bool confirm, bool modal);

// The harness's picture of the dialog: "<kind>" or "<kind>#<tab>" (the tab
// is chosen in every tab bar, then pages get 2.5 s to fill); true when the
// PNG was written.
bool testInputSelect(Engine& engine, const QString& kindAndTab, const QString& png);

}  // namespace kvn

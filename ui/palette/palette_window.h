#pragma once
// The command palette's pop-up: a search field over the ranked rows, an
// error line for a failed run and a key hint, placed over the main window;
// Ctrl+K and Ctrl+Shift+P open it, "CommandPalette" too, and the hidden
// "__Palette…" functions drive it from test scripts. One at most. GUI thread.
#include <QString>

#include <string>

class QWidget;

namespace kvn {

class Engine;
struct FunctionCall;
struct ModuleContext;

// The dialog "commandPalette", the main window's two shortcuts and the
// palette's functions, over `engine`.
void initPalette(const ModuleContext& context, Engine& engine);
// Opens the palette (or keeps the visible one) and, when `text` is not
// empty, searches for it.
void openPalette(Engine& engine, const QString& text);
// Width qBound(420, reference - 80, 680), centred, 1/8 of the way down (at
// most 110 px) over the main window, else over the primary screen.
void placePalette(QWidget* palette);
// The visible palette, or null.
QWidget* paletteWindow();
// "CommandPalette", "__PaletteType", "__PaletteKey", "__PaletteQuery" and
// "__PaletteError": true for these names; failures (and the two answers)
// thrown as ApiError.
bool handlePaletteFunction(Engine& engine, const std::string& name, const FunctionCall& call);

}  // namespace kvn

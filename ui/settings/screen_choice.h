#pragma once
// The Display page's decisions over the screens present, as functions of
// their rectangles so every case is testable without displays: which
// screens a full-screen output may choose, what the info label says, where
// a positioned window goes when its display changes, and the Size presets.
// A `display` setting names a screen by its 1-based position in the
// system's list, as decimal text, or is "None".
#include <QRect>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace kvn {

struct FullscreenSettings;

struct ScreenList {
    struct Screen {
        QString name;
        QRect geometry;
    };
    std::vector<Screen> screens;
    int primary = 0;  // index into screens
};

// The screens of the running system, in its order.
ScreenList currentScreens();

// The geometry of the screen `display` names; empty when it names none.
QRect screenRect(const std::string& display, const ScreenList& list);

// (value, label): "None", then every screen; with several screens the
// primary one is offered only while `stored` names it, marked as not used.
std::vector<std::pair<QString, QString>> displayItems(const ScreenList& list, const std::string& stored);

// "<name> (<w>x<h>[, suffix])" for the screen `display` names; empty otherwise.
QString displayInfo(const std::string& display, const ScreenList& list);

// A positioned window keeps its place relative to its display when the
// display changes from `from` to `to`; nothing when it is not positioned
// or `to` names no screen.
void moveToDisplay(FullscreenSettings& entry, const std::string& from, const std::string& to,
                   const ScreenList& list);

// The Size combo: "Whole display", sizes, "Custom".
struct SizePreset {
    const char* label;
    int width;  // 0: none
    int height;
};
const std::vector<SizePreset>& sizePresets();
// Choosing preset `index` for `entry`.
void applySizePreset(FullscreenSettings& entry, int index, const ScreenList& list);
// The preset the entry shows.
int sizePresetIndex(const FullscreenSettings& entry);

}  // namespace kvn

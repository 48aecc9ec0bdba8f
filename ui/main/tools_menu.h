#pragma once
// The Tools menu: the general tools and every window the modules list, in
// sections by group, with the operator's favourite tools once more on top.
// The favourites are kept per user in the layout store. GUI thread only.
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QMenu;

namespace kvn {

struct ToolEntry {
    QString title;  // also the key of a favourite
    QString group;
    std::function<void()> open;
};

// The eight general tools, then the window list ("More" for no group).
std::vector<ToolEntry> allTools();
// The stored favourites; the built-in ones while none are stored (an empty
// stored list stays empty).
QStringList toolsFavourites();
// The menu's entries, appended to `menu`.
void fillToolsMenu(QMenu* menu);
// Runs the menu upward from `anchor` (global): its bottom edge at the anchor.
void showToolsMenu(const QPoint& anchor);
// The dialog that ticks the favourites; returns at once.
void customizeToolsMenu();

}  // namespace kvn

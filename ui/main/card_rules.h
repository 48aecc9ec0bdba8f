#pragma once
// The rules behind an input card, apart from its widgets: its tally role and
// colours, what its picture's click action asks for and the card width the
// "inputSize" setting gives. The kinds with a media transport (the loop
// button works, play is enabled) are the playback kinds, isPlaybackType.
#include <QColor>
#include <QString>

#include <set>
#include <string>

namespace kvn {

struct ProductionState;

// "output", "preview" or empty.
QString tallyRole(const ProductionState& show, const std::set<std::string>& programme, const std::string& key);
QColor cardHeaderColour(const QString& role);
QColor cardNumberColour(const QString& role);

// A "mouseClickAction" as the card runs it on the main mix.
struct ClickAction {
    enum class Kind { Nothing, Preview, Cut, QuickPlay, Overlay, Transition };
    Kind kind = Kind::Nothing;
    int index = 0;  // overlay channel 0-15, or transition slot 0-3
};
// "OverlayN" with N outside 1-16 (or unreadable) does nothing;
// "TransitionN" takes slot N clamped to 1-4.
ClickAction parseClickAction(const std::string& text);

// The card width: the leading integer of a text such as "208x156"; 208 when
// there is none, or it is 0 or less or above 4096.
int cardWidthFor(const std::string& inputSize);

}  // namespace kvn

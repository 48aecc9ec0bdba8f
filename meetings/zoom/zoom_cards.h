#pragma once
// The status card a Zoom input shows while it has no picture of a
// participant: 1280 x 720 on the meeting's dark grey, in Liberation Sans.
// A service card (about the connection) carries the "zoom" wordmark; a
// participant card with a name carries the name and an avatar of its
// initials. Any thread that may paint (the GUI thread here).
#include <QImage>
#include <QString>

namespace kvn::zoom {

QImage makeCard(const QString& name, const QString& text, bool serviceCard);

// The avatar's letters: the first characters of the first two words of the
// name (split at spaces, empty parts skipped), upper-cased.
QString initialsOf(const QString& name);

}  // namespace kvn::zoom

#pragma once
// The status card a Zoom input shows while it has no picture of a
// participant: the meeting card (meetings/common/meeting_card.h) with the
// "zoom" wordmark, 120 px bold in (45, 140, 255) in rows 170-370, on a
// service card (about the connection); a participant card with a name
// carries the name and an avatar of its initials. Any thread that may
// paint (the GUI thread here).
#include <QImage>
#include <QString>

namespace kvn::zoom {

QImage makeCard(const QString& name, const QString& text, bool serviceCard);

}  // namespace kvn::zoom

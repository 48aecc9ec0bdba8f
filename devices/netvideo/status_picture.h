#pragma once
// The picture a network video input shows while it has no picture of its
// own: the protocol's name and a status line ("Connecting to CAM 1…", or
// why nothing can come) over a dark ground with the protocol's colour bar.
#include <QColor>
#include <QImage>
#include <QString>

namespace kvn {

QImage networkStatusPicture(const QString& protocol, const QColor& bar, const QString& message);

}  // namespace kvn

#pragma once
// Whether live pictures can be shown: OpenGL widgets need a platform that
// composes them (xcb does, the offscreen platform does not). Without one the
// monitors and cards show a black place instead. GUI thread only.
class QWidget;

namespace kvn {

bool glViewsSupported();
// A black widget standing where a picture would be.
QWidget* blackPlace(QWidget* parent);

}  // namespace kvn

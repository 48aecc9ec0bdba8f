#pragma once
#include <QByteArray>
#include <functional>
#include <string>

namespace kvn {

// Software OpenGL is asked for only when QT_OPENGL is empty and the desktop
// probe finds no 3.3 context.
bool wantSoftwareOpenGl(const QByteArray& qtOpenGl, const std::function<bool()>& probe);

// Before the application object: the Qt platform (offscreen without any
// display), software OpenGL when needed, shared contexts, and the default
// surface (OpenGL 3.3 core, no depth buffer, swap interval 0).
void prepareOpenGl();

// 1 (vertical sync) for the display method "Smooth", else 0.
int swapIntervalFor(const std::string& displayMethod);
// Makes the swap interval of the display method part of the default surface.
void applySwapInterval(const std::string& displayMethod);

}  // namespace kvn

#pragma once

namespace kvn {

// True when the system's desktop OpenGL can give a 3.3 core context (EGL on
// the default display, loaded at run time; no library or display: false).
bool probeDesktopOpenGl();

}  // namespace kvn

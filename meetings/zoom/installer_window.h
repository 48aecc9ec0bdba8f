#pragma once
// The window "Zoom Plugin for Kavren": what is installed and what the
// Kavren server offers, the offered package's download (checked against
// the offer's size and SHA-256 as it arrives) and installation, or the
// installation of a ZIP picked from disk. One at a time; GUI thread.

namespace kvn::zoom {

// Raises the open installer window, else builds and shows one.
void openPluginInstaller();

}  // namespace kvn::zoom

#pragma once
// SDI Data Out: the SDI output settings, actions and live output status
// (settings_section.h) in a window of their own, at hand during a show.
// One window at a time; closing deletes it. GUI thread.
namespace kvn::sdiui {

// Opens the window, or raises the open one.
void openDataOutWindow();

}  // namespace kvn::sdiui

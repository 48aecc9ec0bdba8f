#pragma once
// A window of one control per visible parameter, for a plug-in without an
// editor view (or one that cannot be embedded): check boxes for toggles,
// combo boxes for short lists, sliders for the rest, each with the
// plug-in's own text for its value; polled every 100 ms. It closes itself
// once the plug-in is gone. GUI thread.
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace kvn::vst {

class VstPlugin;

// Shown, raised and activated; `onClosed` runs once when it goes.
QWidget* openGenericEditor(std::weak_ptr<VstPlugin> plugin, const QString& title, std::function<void()> onClosed);

}  // namespace kvn::vst

#pragma once
// The per-user layout store: splitter states, panel widths and the
// new-feature marks. One QSettings with organisation "Kavren" and
// application "layout", as an INI file in the user's config folder, made on
// first use and kept until exit. GUI thread only.
class QSettings;

namespace kvn {

QSettings& layoutSettings();

}  // namespace kvn

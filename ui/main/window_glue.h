#pragma once
// Opening windows by name, and the small windows the main window owns
// itself: the detached Audio Mixer and the news-channel dialog with its QR
// code. GUI thread only.
#include <QPixmap>
#include <QString>

class QWidget;

namespace kvn {

class MainWindowHooks;
class WindowGetterRegistry;

// Opens the dialog registered under `name`; for a name nobody registered,
// the toast "<name>: coming in the next build" for 2.5 s. True when a
// dialog was opened.
bool runFunctionOrNotice(const QString& name);
// Closes the window of that name when its getter in `getters` returns a
// visible one; otherwise opens it like runFunctionOrNotice.
void toggleWindow(const WindowGetterRegistry* getters, const QString& name);

// The mixer panel of `hooks` (kAudioMixerPanel) in a window of its own; the
// main window's bottom panel closes. Without a mixer in this build, the
// notice instead.
void openAudioMixerWindow(const MainWindowHooks* hooks);

// The one dialog pointing at the program's news channel; raised when open.
void openNewsChannelDialog();
// The news channel's web address.
QString newsChannelLink();

// A QR code of `text`: `scale` pixels a module, a quiet zone of 4 modules,
// black on white; empty when the text does not fit a QR code.
QPixmap qrPixmap(const QString& text, int scale);

}  // namespace kvn

#pragma once
// The dialog's pages: the dispatch from a kind to its page, the helpers
// every page is built with, and the pages of this folder. A page registers
// its collector in the dialog's `collectors` under its kind. GUI thread.
#include "model/option_tables.h"
#include "sources/catalog.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace kvn {

class InputSelect;
class NetworkSourceLists;
struct InputSpec;

// Whether `kind` has a page in this build: a file kind, a built-in page or
// one a module registered. Only such built-in kinds are listed.
bool hasPageFor(const QString& kind);

// A page body in the light page look (margins 14, 12, 14, 12, spacing 8);
// its layout in `layout`.
QWidget* makePage(QVBoxLayout*& layout);
// A word-wrapped status note in white on `colour`.
QLabel* noteLabel(const QString& text, const QString& colour);
// Its background `colour` again.
void setNoteColour(QLabel* label, const QString& colour);
// "<label> (*.a *.b);;All Files (*)".
QString fileFilter(const QList<QString>& extensions, const QString& label);
// The same filter for the file dialog, each pattern also in upper case:
// Linux file dialogs match case, so clip.MOV is listed beside clip.mov.
QString dialogFileFilter(const QList<QString>& extensions, const QString& label);
// A table's rows as a combo box lists them.
QStringList optionTexts(OptionTable table);

// The file kinds ("Video", "DVD", "Image", "Photos", "PowerPoint", "Audio",
// "Image Sequence / Stinger"), file_page.cpp.
bool isFileKind(const QString& kind);
QWidget* filePage(InputSelect& dialog, const QString& kind);
// "List": files and M3U play lists, list_page.cpp.
QWidget* listPage(InputSelect& dialog);
// "Camera": provider devices and system cameras, camera_page.cpp.
QWidget* cameraPage(InputSelect& dialog);
// "Audio Input": one audio capture device, audio_input_page.cpp.
QWidget* audioInputPage(InputSelect& dialog);
// "Stream / SRT": an address or an SRT connection, stream_page.cpp.
QWidget* streamPage(InputSelect& dialog);
// "NDI / OMT / Desktop Capture": network sources, screens and windows,
// desktop_page.cpp. Its network list reads `lists` (null: none found),
// refreshed every 3000 ms unless a test sets another interval.
QWidget* desktopPage(InputSelect& dialog);
void setNetworkSourceLists(const NetworkSourceLists* lists);
void setNetworkRefreshMs(int ms);
// "Video Call": host or connect, the call record only, call_page.cpp.
QWidget* callPage(InputSelect& dialog);
// "Web Browser": an address, a size and a style sheet, browser_page.cpp.
QWidget* browserPage(InputSelect& dialog);
// "Colour": a colour, colour bars or a transparent picture, colour_page.cpp.
QWidget* colourPage(InputSelect& dialog);
// "Video Delay": the output or an input some seconds later, delay_page.cpp.
QWidget* delayPage(InputSelect& dialog);
// "Instant Replay": the A and B replay channels, replay_page.cpp. Tests fix
// the free bytes its estimate counts with (none: the disk's own).
QWidget* replayPage(InputSelect& dialog);
void setReplayFreeBytes(std::optional<std::uint64_t> bytes);
// "Title" and "Virtual Set" over a catalogue's entries, gallery_page.cpp:
// the category filter's choices, "All" and then each category once in
// catalogue order; a page whose chosen tile's id `maker` turns into an input.
// A tile without a preview takes the one `preview` gives once it has it
// (drawn beside the GUI thread), asked a few times a second while the page
// stands.
QStringList galleryCategories(const std::vector<Catalog::TitleInfo>& entries);
QWidget* galleryPage(InputSelect& dialog, const QString& kind, std::vector<Catalog::TitleInfo> entries,
                     const QString& emptyText, std::function<InputSpec(const std::string& id)> maker,
                     std::function<std::optional<QImage>(const std::string& id)> preview = {});
QWidget* titlePage(InputSelect& dialog);
QWidget* virtualSetPage(InputSelect& dialog);

}  // namespace kvn

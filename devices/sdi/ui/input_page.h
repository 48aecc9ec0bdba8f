#pragma once
// The "SDI Data" tab of a DeckLink input's settings window: the input's own
// SDI options (what capture reads, the Blackmagic camera number, the badges
// of its card) and, four times a second, what its signal carries: the
// timecode and the camera's recording, every timecode stream, the signal
// format, captions and subtitles, SCTE-104, AFD, tally and camera control,
// and a table of the ancillary packet kinds seen. The options are written
// the moment they change; the page never reloads them. GUI thread.
#include "model/json.h"

#include <QString>
#include <QStringList>

#include <array>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QTableWidget;
class QWidget;

namespace kvn::sdiui {

// What the refresh keeps: the input and the page's status widgets.
struct InputStatusView {
    std::string inputKey;
    QLabel* timecode = nullptr;
    QLabel* camRec = nullptr;
    QLabel* timecodes = nullptr;
    QLabel* signal = nullptr;
    QPlainTextEdit* captions = nullptr;
    QPlainTextEdit* events = nullptr;
    QTableWidget* packets = nullptr;
};

// What the status widgets show for the input's SDI document.
struct InputStatusTexts {
    QString timecode;
    bool badgeShown = false;
    bool recording = false;
    QString timecodes;
    QString signal;
    QString captions;
    QString events;
    std::vector<std::array<QString, 8>> packets;  // DID SDID, Packet, Standard, Lines, Per s, Count, Meaning, Data
};
InputStatusTexts inputStatusTexts(const Json& document);

// The page (a parentless scroll area) of the input `inputKey`.
QWidget* inputPage(const std::string& inputKey);
void refreshInputStatus(const InputStatusView& view);
// Sets the members of `patch` in the input's params (made an object when
// it is none), as one structural change; nothing for an unknown input.
void patchParams(const std::string& inputKey, const Json& patch);

}  // namespace kvn::sdiui

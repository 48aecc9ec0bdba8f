#pragma once
// What one meeting module's windows show and where they plug in: the texts
// of its Setup and Manager windows, its menus, Add Input page and input tab,
// with the module they steer. The windows themselves are written once
// (setup_window.h, manager_window.h, meeting_menus.h, add_page.h,
// input_tab.h) and read what is the module's own from here. A module
// keeps one ModuleUi for the program's life. GUI thread.
#include "model/json.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace kvn {
class Engine;
class Window;
}

namespace kvn::meeting {

class MeetingModule;
struct ModuleTable;

struct WindowTexts {
    QString accent;  // "#2F7FD8": headings, banner, info marks

    // Setup window
    QString setupTitle;          // "Jitsi Setup"
    std::string setupDialog;     // "jitsiSetup"
    QString setupHeading;        // "Jitsi · Kontur Talk"
    QString setupHeadingStyle;   // with %1 for the accent
    QString intro;
    QString linkPlaceholder;
    QString resolutionHelp;
    QString vpnNote;
    QString noModuleInput;       // "Add a Jitsi input first."
    QString noLink;              // "Paste the meeting link: …"
    QString noClipboardLink;     // "No meeting link on the clipboard."

    // Manager window (its title and dialog are the module table's)
    QString managerSetupButton;  // "Jitsi Setup"
    QString managerHelp;

    // Menus and registrations
    QString setupItem;           // "Jitsi Setup…"
    QString pageName;            // "Jitsi / Kontur Talk"
    QString pageAfter;           // the built-in kind the page follows
    QString tabTitle;            // "Jitsi"
    QString group;               // the window list's group
    QString nameDialogTitle;     // the "Your Name" question's title

    // Add Input page
    QString pageHeading;
    QString pageHeadingStyle;    // with %1 for the accent
    QString banner;
    QString pageHelp;
    QString notALink;            // the page's refusal of a text without a link
    std::string newInputTitle;   // "Jitsi"

    // Input tab
    QString tabSetupButton;      // "Jitsi Setup…"
    QString tabManagerButton;    // "Jitsi Manager"
    QString tabNote;

    // The "audio" choices, the default first: {"Isolated", "Mixed"} where
    // each input may take its participant's own sound, {"Mixed"} where the
    // meeting sends one mix.
    std::vector<std::string> audioChoices;
    // Whether the tab's audio combo writes "audio" (it only shows "Mixed"
    // where that is the one thing the module does).
    bool audioTabWrites = true;

    // The canonical link found in pasted text, or "".
    std::function<QString(const QString& text)> extractLink;
    // A connection rating as the Manager shows it (modules that rate).
    std::function<QString(const std::string& rating)> quality;
};

// The texts every service makes the same way: the names and forms of the
// table's words ("Jitsi Setup", "jitsiSetup", "Add a Jitsi input first.",
// "Paste the meeting link: <forms>.", …), the standard intro, VPN note,
// help and banner, what an input carries of the meeting's sound by the
// table's sound routing (or `soundNote` where a service says it its own
// way), and links found in pasted text by the table's normaliser
// (linkInText). The service changes what is its own.
WindowTexts standardWindowTexts(const ModuleTable& table, const QString& soundNote = {});

struct ModuleUi {
    ModuleUi(MeetingModule& module, WindowTexts texts) : module(module), texts(std::move(texts)) {}

    MeetingModule& module;
    WindowTexts texts;
    Engine* engine = nullptr;     // "Add as New Input" adds through it (set by registerUi)
    QPointer<Window> setup;       // the open Setup window, null when none
    QPointer<Window> manager;     // the open Manager window, null when none
};

// What the windows compare before they redraw: the service's change
// counter XOR the store's change serial shifted left by 20 bits.
std::uint64_t windowStamp(const ModuleUi& ui);
// The meeting is active: joining, waiting, connected or reconnecting.
bool meetingActive(const ModuleUi& ui);
// An input's text parameter, `fallback` when absent or not a text.
std::string paramText(const Json& params, const char* name, const std::string& fallback);
// Choice lists as combo items.
QStringList choiceTexts(const std::vector<std::string>& values);

}  // namespace kvn::meeting

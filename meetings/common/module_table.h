#pragma once
// What sets one meeting module apart from another: its names, brand and
// texts, how it routes sound and asks for pictures, how its links read, and
// how its session object is made. The skeleton (setup, service, inputs,
// functions, state document) is the same code for every module; each
// module fills one table (kvn::jitsi::jitsiTable(), the Telemost, Teams
// and MTS Link tables).
#include "meetings/common/meeting_session.h"

#include <QColor>
#include <QString>
#include <functional>
#include <memory>
#include <string>

class QObject;

namespace kvn::meeting {

// Which sound a meeting input takes.
enum class SoundRouting {
    PerParticipant,  // the participant's own sound, or the mix when the input's "audio" is "Mixed"
    MixOnly,         // every input the meeting's mix while connected
};

// How pictures are asked of the session.
enum class ViewRequest {
    Height,       // the largest height per stream
    WidthHeight,  // the largest width, with its height
};

// What the status carries besides the common members.
enum class StatusExtra {
    Deployment,        // "ktalk": the meeting is on the service's other deployment (the join's brand names it); participants "talking"
    ConnectionRating,  // "network": the server rates the program's connection; participants carry their rating
    Speakers,          // nothing besides the common members; participants carry "talking"
};

// What a join takes from the link besides the link itself.
struct JoinExtras {
    QString meeting;  // shown as the meeting: a room, a number
    bool kontur = false;
    QString brand;    // the not-connected cards' brand text; empty keeps the table's
};

struct ModuleTexts {
    QString addInputFirst;    // join without a module input ("Add a Jitsi input first")
    QString linkNotSet;       // join without a link ("The meeting link is not set (Jitsi Setup)")
    std::string noInput;      // a function without a module input ("No Jitsi input")
    std::string invalidLink;  // JoinMeeting's Value is not a link
    std::string noLink;       // JoinMeeting without any link
    QString waiting;          // the waiting-room text; empty for modules without one
    QString waitingCard;      // the cards' text while waiting; empty shows `waiting`
    QString poorConnection;   // the connected status when the server rates the program "POOR"; empty for none
    // The six functions' help, in the order Join, Leave, MuteSelf, UnMuteSelf,
    // SelectParticipantByName, ManagerShowHide.
    std::string help[6];
};

// The words a service's standard names and texts are made of.
struct ServiceWords {
    std::string typeName;   // the input type ("MtsLink")
    std::string route;      // the HTTP route, module name and stem of its dialogs ("mtslink")
    QString name;           // what the texts call the service ("MTS Link")
    QString article;        // what comes before the name ("an": "Add an MTS Link input first")
    std::string linkForms;  // how its links read, in the texts that show them
};

struct ModuleTable {
    ServiceWords words;        // what the standard names and texts are made of
    std::string typeName;      // the input type, title fallback ("Jitsi")
    std::string route;         // the HTTP route and module name ("jitsi")
    std::string prefix;        // the functions' prefix ("Jitsi")
    std::string logPrefix;     // the log's module word ("Jitsi:")
    std::string captureName;   // the return picture's capture ("jitsi:return")
    std::string managerDialog; // the Manager's dialog name ("jitsiManager")
    QString managerName;       // its title ("Jitsi Manager")
    QString brand;             // the not-connected cards' brand text, until a join sets another
    QColor brandColour;
    ModuleTexts texts;
    SoundRouting sound = SoundRouting::PerParticipant;
    ViewRequest views = ViewRequest::Height;
    StatusExtra extra = StatusExtra::Speakers;
    // A connected meeting starts the VPN-bypass alternation again (Teams):
    // the media path that just worked is tried first after the next loss.
    bool connectResetsMediaFailures = false;
    // A non-empty roster while connected does (Telemost): pictures and
    // sound are reaching the program over the path in use.
    bool rosterResetsMediaFailures = false;
    std::function<QString(const QString& link)> normalizeLink;  // canonical, or empty when it is none
    std::function<JoinExtras(const QString& link)> joinExtras;
    // The session object, a QObject child of `parent`, with the service's callbacks.
    std::function<std::unique_ptr<MeetingSession>(MeetingSession::Callbacks callbacks, QObject* parent)> makeSession;
};

// A table with every name and text made the same way for every service:
// the prefix is the type name, the log's word the name and ":", the
// capture "<route>:return", the Manager "<route>Manager" titled "<name>
// Manager", the brand the name; the function texts ("Add a Jitsi input
// first", "The meeting link is not set (Jitsi Setup)", "No Jitsi input",
// "Value must be a meeting link (<forms>)", "No meeting link: Value =
// <forms>") and the help of Leave, MuteSelf, UnMuteSelf,
// SelectParticipantByName and ManagerShowHide. The service fills the rest.
ModuleTable standardTable(ServiceWords words);

}  // namespace kvn::meeting

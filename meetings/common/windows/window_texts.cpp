// The windows' texts every service makes the same way from its words and
// from how it routes sound.
#include "meetings/common/meeting_module.h"
#include "meetings/common/windows/link_text.h"
#include "meetings/common/windows/module_ui.h"

namespace kvn::meeting {

namespace {

// What the Manager's help, the page's help and the tab's note say of the
// sound an input carries.
struct SoundTexts {
    // Used when the service gives no note of its own, at the end of the Manager's help.
    QString managerHelp;
    QString pageHelp;
    QString tabNote;
    // Becomes audioChoices, so the first entry is the default.
    std::vector<std::string> choices;
};

// Keeps the sentences and the choices together, so the help cannot offer a choice that the combo
// lacks. `name` is needed just for the tab's note of a service that sends one mix.
SoundTexts soundTexts(SoundRouting sound, const QString& name)
{
    if (sound == SoundRouting::PerParticipant)
        return {QStringLiteral("Each input carries its participant's own audio (Audio Source \u25b8 Isolated) or "
                               "everybody (Mixed)."),
                QStringLiteral("Every input carries its participant's own audio (or everybody: Audio Source \u25b8 "
                               "Mixed)."),
                QStringLiteral("Isolated: this participant's own audio. Mixed: everybody in the meeting."),
                {"Isolated", "Mixed"}};
    return {QStringLiteral("Each input carries the meeting's audio (everybody (Mixed)."),
            QStringLiteral("Every input carries the meeting's audio."),
            QStringLiteral("Mixed: everybody in the meeting (%1 sends one mix).").arg(name),
            {"Mixed"}};
}

}  // namespace

// Fills the record from the table's words alone and gives it back by value, so a service can
// replace single members afterwards. A non-empty `soundNote` takes the place of the sound sentence
// in the Manager's help and the page's help; the tab's note and the audio choices still follow the
// table's routing. `quality` is left empty and audioTabWrites keeps its default of true, so a
// service that needs something else there must set it.
WindowTexts standardWindowTexts(const ModuleTable& table, const QString& soundNote)
{
    const ServiceWords& w = table.words;
    const QString forms = QString::fromStdString(w.linkForms);
    const SoundTexts sound = soundTexts(table.sound, w.name);
    const QString setup = w.name + QStringLiteral(" Setup");
    WindowTexts t;
    t.accent = QStringLiteral("#2F7FD8");
    t.setupTitle = setup;
    // The dialog's name is built from the route word, not the display name: a route "jitsi" gives
    // "jitsiSetup".
    t.setupDialog = w.route + "Setup";
    t.setupHeading = w.name;
    // The %1 stays in the text on purpose: the window puts the accent in when it sets the style,
    // so a service can change the accent afterwards and the heading follows.
    t.setupHeadingStyle = QStringLiteral("font-size:24px;font-weight:800;color:%1;");
    t.intro = QStringLiteral("One meeting at a time for all %1 inputs. Kavren joins by the link as a guest, no login.")
                  .arg(w.name);
    t.linkPlaceholder = forms;
    // One arg call replaces every %1 in the text, so the name is given once although it appears
    // twice.
    t.resolutionHelp = QStringLiteral("The picture size Kavren asks from %1 for new inputs. %1 sends what the "
                                      "participant's camera and connection give, up to this size.")
                           .arg(w.name);
    t.vpnNote = QStringLiteral("With a VPN on, the meeting's video and sound may lose packets: Kavren then sends its "
                               "media straight from the network adapter, past the VPN. Untick if this network "
                               "reaches the meeting only through the VPN.");
    // The article comes from the table because it depends on the name: "a" with "Jitsi" gives "Add
    // a Jitsi input first."
    t.noModuleInput = QStringLiteral("Add %1 %2 input first.").arg(w.article, w.name);
    // The examples one to a line: run on, the last one's "…" could end a
    // line at the window's edge and read as a text cut off.
    t.noLink = QStringLiteral("Paste the meeting link:\n") + QString(forms).replace(QStringLiteral(" or "), QStringLiteral("\nor ")) +
               QStringLiteral(".");
    t.noClipboardLink = QStringLiteral("No meeting link on the clipboard.");
    t.managerSetupButton = setup;
    // The arg call applies to the literal alone, before the sound sentence is joined on, so a %1
    // within a service's own note would stay as written.
    t.managerHelp = QStringLiteral("Right-click a participant to add them as a new input or show them on %1 %2 input. ")
                        .arg(w.article, w.name) +
                    (soundNote.isEmpty() ? sound.managerHelp : soundNote);
    t.setupItem = setup + QStringLiteral("\u2026");
    t.pageName = w.name;
    t.pageAfter = QStringLiteral("Telemost");
    t.tabTitle = w.name;
    t.group = w.name;
    t.nameDialogTitle = w.name;
    t.pageHeading = w.name;
    t.pageHeadingStyle = QStringLiteral("font-size:30px;font-weight:800;color:%1;");
    t.banner = QStringLiteral("Paste the link of %1 %2 meeting and click OK: Kavren joins as a guest, no login and "
                              "nothing to install.")
                   .arg(w.article, w.name);
    // Three parts in a row: the literal ends with a space and the closing one begins with a space,
    // so the sound sentence between them needs neither.
    t.pageHelp = QStringLiteral("Each %1 input shows one participant's camera or screen share. Add more %1 inputs for "
                                "more participants (or right-click a participant in the %1 Manager): they all join "
                                "the same meeting. ")
                     .arg(w.name) +
                 (soundNote.isEmpty() ? sound.pageHelp : soundNote) +
                 QStringLiteral(" Kavren is a participant too and sends a return feed: an output as its camera and an "
                                "audio bus, with an automatic mix-minus, as its microphone.");
    t.notALink = QStringLiteral("This is not a meeting link (") + forms + QStringLiteral(").");
    t.newInputTitle = w.name.toStdString();
    t.tabSetupButton = setup + QStringLiteral("\u2026");
    t.tabManagerButton = w.name + QStringLiteral(" Manager");
    t.tabNote = sound.tabNote;
    t.audioChoices = sound.choices;
    // The lambda holds its own copy of the normaliser, not a reference to the table, so the texts
    // do not depend on how long the table lives.
    t.extractLink = [normalize = table.normalizeLink](const QString& text) { return linkInText(text, normalize); };
    return t;
}

}  // namespace kvn::meeting

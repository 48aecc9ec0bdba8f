// Module "telemost": its table, the link and rating texts, then the meeting
// module's init (the "Telemost" source factory, the service, the windows,
// the six functions, the "telemost" route, the Telemost inputs loaded
// before the factory existed made again).
#include "meetings/telemost/telemost_module.h"

#include "meetings/common/windows/module_init.h"
#include "meetings/telemost/endpoints.h"
#include "meetings/telemost/meeting_link.h"
#include "meetings/telemost/telemost_meeting_session.h"
#include "meetings/telemost/telemost_windows.h"

#include <QRegularExpression>

namespace kvn::telemost {

namespace {

// Only the meeting number is filled in; the other extras keep their defaults.
meeting::JoinExtras joinExtras(const QString& link)
{
    meeting::JoinExtras extras;
    extras.meeting = meetingNumber(link);
    return extras;
}

}  // namespace

meeting::ModuleTable telemostTable()
{
    // Built from the configured origin, so the link shown in the help, in the link forms and in
    // the error text follows the endpoints.
    const std::string example = defaultEndpoints().origin.toStdString() + "/j/…";
    // The standard table comes first, because the assignments below replace single fields of it. A
    // field not mentioned here keeps what standardTable() gave it.
    meeting::ModuleTable table = meeting::standardTable({.typeName = "Telemost",
                                                          .route = "telemost",
                                                          .name = QStringLiteral("Telemost"),
                                                          .article = QStringLiteral("a"),
                                                          .linkForms = example});
    table.brandColour = QColor(76, 200, 100);
    table.texts.linkNotSet = QStringLiteral("The Telemost meeting link is not set (Telemost Setup)");
    table.texts.invalidLink = "Value must be a Telemost meeting link (" + example + ") or its number";
    table.texts.waiting = QStringLiteral("Waiting for the organiser to let Kavren in");
    table.texts.poorConnection = QStringLiteral("Connected · Telemost rates Kavren's connection as poor");
    table.texts.help[0] = "Join a Yandex Telemost meeting: Value = the meeting link (" + example + ") or its number.";
    table.sound = meeting::SoundRouting::MixOnly;
    table.views = meeting::ViewRequest::WidthHeight;
    table.extra = meeting::StatusExtra::ConnectionRating;
    table.rosterResetsMediaFailures = true;
    table.normalizeLink = [](const QString& link) { return normalizeLink(link); };
    table.joinExtras = joinExtras;
    table.makeSession = makeMeetingSession;
    return table;
}

meeting::MeetingModule& telemostModule() { return meeting::moduleOf<telemostTable>(); }

// Tries the words of the text in order and returns the first that normalises to a link. A word
// that mentions telemost but gives no link does not end the search.
QString extractLink(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // The optional scheme lets the match begin at "http" when it stands directly before the name,
    // and at the name otherwise. Whatever is glued on in front is cut off: "(telemost…/j/1" is
    // passed on from the "t".
    static const QRegularExpression start(QStringLiteral("(https?://)?telemost"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString& part : text.split(blanks, Qt::SkipEmptyParts)) {
        if (!part.contains(QLatin1String("telemost"), Qt::CaseInsensitive))
            continue;
        const QRegularExpressionMatch match = start.match(part);
        if (!match.hasMatch())
            continue;
        // The rest of the word goes along to its end, so punctuation after the link is left for
        // normalizeLink() to deal with.
        const QString link = normalizeLink(part.mid(match.capturedStart()));
        if (!link.isEmpty())
            return link;
    }
    // Reached when no word gave a link, as with a bare meeting number. The whole text is handed
    // over, not its words, so a number written in groups with spaces arrives in one piece.
    return normalizeLink(text);
}

// The comparison is exact: "GOOD" gives "Good", while "good" or an empty rating gives an empty
// text.
QString qualityText(const std::string& rating)
{
    if (rating == "EXCELLENT")
        return QStringLiteral("Excellent");
    if (rating == "GOOD")
        return QStringLiteral("Good");
    if (rating == "POOR")
        return QStringLiteral("Poor");
    return {};
}

}  // namespace kvn::telemost

KVN_MEETING_MODULE(58, telemost, telemost::TelemostSource, telemost::telemostUi)

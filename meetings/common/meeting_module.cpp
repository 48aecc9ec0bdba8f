/*
 * Holds what one meeting module keeps at run time and passes its operations on to a service that
 * may not exist yet. ensureService makes that service on first call and dropService ends it; in
 * between, join, leave and setMuted go straight through, and without a service they do nothing.
 * The queries then answer with idle or empty values, so callers need no check of their own.
 * statusText turns a status into its one display line, for the snapshot here and for the service's
 * own status.
 */
#include "meetings/common/meeting_module.h"

#include "model/store.h"

#include <QCoreApplication>
#include <algorithm>

namespace kvn::meeting {

// The bindings read the brand from table_, not from the moved-from parameter, so table_ must stay
// declared before bindings_.
MeetingModule::MeetingModule(ModuleTable table, Store* store)
    : table_(std::move(table)), store_(store), bindings_(table_.brand, table_.brandColour)
{
}

Store& MeetingModule::store() const { return store_ ? *store_ : Store::instance(); }

// Once a service exists, later calls return it and ignore their arguments, so timers and ports
// count only in the first call.
Service* MeetingModule::ensureService(OneShotMaker timers, ReturnPorts ports)
{
    if (service_)
        return service_;
    service_ = new Service(*this, std::move(timers), std::move(ports));
    // The service is also the connection's context, so a service dropped earlier takes the
    // connection with it.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, service_, [this] { dropService(); });
    return service_;
}

void MeetingModule::dropService()
{
    // Forgotten first: nothing reached while it goes finds a half-gone service.
    Service* going = std::exchange(service_, nullptr);
    if (!going)
        return;
    delete going;
}

void MeetingModule::join()
{
    if (service_)
        service_->join();
}

void MeetingModule::leave()
{
    if (service_)
        service_->leave();
}

void MeetingModule::setMuted(bool muted)
{
    if (service_)
        service_->setMuted(muted);
}

MeetingStatus MeetingModule::statusSnapshot() const
{
    if (service_)
        return service_->status();
    MeetingStatus idle;
    idle.text = statusText(idle, table_);
    idle.text.clear();  // without a service every text is empty
    return idle;
}

// A service counts from 1, so 0 tells a caller that there is none.
std::uint64_t MeetingModule::changeCount() const { return service_ ? service_->changeCount() : 0; }

std::vector<MeetingParticipant> MeetingModule::participants() const
{
    return service_ ? service_->participants() : std::vector<MeetingParticipant>();
}

MeetingParticipant MeetingModule::shownParticipant(const std::string& inputKey) const
{
    if (!service_)
        return {};
    // An input without a link, a link with an empty id and a participant who has left the roster
    // all give the same empty record.
    const auto link = service_->inputLinks().find(inputKey);
    if (link == service_->inputLinks().end() || link->second.participantId.empty())
        return {};
    for (const MeetingParticipant& p : service_->participants())
        if (p.id == link->second.participantId)
            return p;
    return {};
}

// The order inside a state matters: "connected" rated "POOR" gives the table's poorConnection text
// if it has one, otherwise "Connected". A state not named here, such as "idle", shows its error,
// so leaving a meeting reads "Disconnected" and a fresh status "Not connected".
QString statusText(const MeetingStatus& status, const ModuleTable& table)
{
    const QString& state = status.state;
    if (state == QLatin1String("connected")) {
        if (!table.texts.poorConnection.isEmpty() && status.network == QLatin1String("POOR"))
            return table.texts.poorConnection;
        return QStringLiteral("Connected");
    }
    if (state == QLatin1String("joining"))
        return QStringLiteral("Connecting…");
    if (state == QLatin1String("waiting"))
        return table.texts.waiting;
    if (state == QLatin1String("reconnecting"))
        return status.error.isEmpty() ? QStringLiteral("Reconnecting…")
                                      : QStringLiteral("Reconnecting… (") + status.error + QLatin1Char(')');
    if (state == QLatin1String("failed"))
        return QStringLiteral("Error: ") + status.error;
    return status.error.isEmpty() ? QStringLiteral("Not connected") : status.error;
}

}  // namespace kvn::meeting

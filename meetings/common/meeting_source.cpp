// A meeting module's input source on its binding.
#include "meetings/common/input_binding.h"

namespace kvn::meeting {

MeetingSource::MeetingSource(const InputState& input, BindingRegistry& registry)
    : ParticipantSource(input), registry_(registry)
{
    // The binding's card at once, or "Not connected"; the source joins the
    // binding at start, when the engine has installed the report callback.
    const QImage card = registry_.cardOf(id);
    deliverImage(card.isNull() ? registry_.drawCard(QString(), QStringLiteral("Not connected"), true) : card);
}

MeetingSource::~MeetingSource() { registry_.detach(id, this); }

void MeetingSource::start()
{
    registry_.attach(id, this);
    ParticipantSource::start();
}

}  // namespace kvn::meeting

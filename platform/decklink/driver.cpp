/*
 * Answers the three driver calls from whichever simulated rig is current when the call is made.
 * The rig's older-driver flag splits the two registration answers, so for one rig they are never
 * both true.
 */
#include "platform/decklink/driver.h"

#include "platform/decklink/sim/device_object.h"
#include "platform/decklink/sim/installed.h"

namespace kvn::decklink {

HRESULT createIterator(IDeckLinkIterator** iterator)
{
    if (!iterator)
        return E_POINTER;
    *iterator = nullptr;
    const std::shared_ptr<sim::Installed> rig = sim::currentRig();
    if (!rig || rig->rig().driver.olderDriver)
        return REGDB_E_CLASSNOTREG;
    // By this point `*iterator` is already null, so a call that stalls here has handed out no
    // reference.
    rig->hangIn(sim::Hang::Iterator);
    *iterator = sim::newIterator(rig);
    return S_OK;
}

bool driverRegistered()
{
    const std::shared_ptr<sim::Installed> rig = sim::currentRig();
    return rig && !rig->rig().driver.olderDriver;
}

bool olderDriverRegistered()
{
    const std::shared_ptr<sim::Installed> rig = sim::currentRig();
    return rig && rig->rig().driver.olderDriver;
}

}  // namespace kvn::decklink

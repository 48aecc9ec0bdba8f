/*
 * Maps a yes, no or unknown probe answer onto one check box, where a definite no alone overrides
 * the stored tick.
 */
#include "ui/kit/hardware_encoder_box.h"

#include "app/output_probes.h"

#include <QCheckBox>
#include <QSignalBlocker>

namespace kvn {

void showHardwareChoice(QCheckBox* box, bool stored)
{
    const auto& probe = outputProbes().get(kHardwareEncoderProbe);
    const std::optional<bool> found = probe ? probe() : std::nullopt;
    // An empty optional does not equal false, so "not probed yet" keeps the box usable.
    const bool none = found == false;
    const QSignalBlocker block(box);
    box->setObjectName(QStringLiteral("hardwareEncoder"));
    box->setChecked(stored && !none);
    box->setEnabled(!none);
    if (none)
        box->setToolTip(QStringLiteral("No hardware encoder detected (software encoder is used)"));
}

}  // namespace kvn

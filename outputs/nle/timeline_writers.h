#pragma once
// The two editing timelines of an edit plan: an FCPXML 1.10 multicam clip
// with its programme edit (Resolve, Final Cut Pro) and an FCP 7 xmeml
// document with the programme edit and the synced sources (Premiere Pro).
// Each commits a complete file `name` of the held folder or leaves the old
// one; a failure sets `error` to "Unable to write <path>".
#include "outputs/nle/edit_plan.h"
#include "platform/held_folder.h"

#include <QString>
#include <cstdint>
#include <string>

namespace kvn::nle {

// "0s" or "<n·num>/<den>s", unreduced.
QString rationalTime(std::int64_t frames, const Rate& rate);
// The percent-encoded file URL of a path ("file:///…"), made absolute first.
QString fileUrl(const std::string& path);

bool writeFcpxml(const EditPlan& plan, const HeldFolder& folder, const QString& name, std::string& error);
bool writePremiereXml(const EditPlan& plan, const HeldFolder& folder, const QString& name, std::string& error);

}  // namespace kvn::nle

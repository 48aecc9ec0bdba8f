#pragma once
// The Telemost module ("telemost", priority 58): Yandex Telemost
// participants as inputs of type "Telemost". The meeting skeleton
// (meetings/common) bound to the Goloom session and the conference
// request: its table, its run-time module and the input's source, and the
// link and rating helpers its windows share.
#include "meetings/common/input_binding.h"
#include "meetings/common/meeting_module.h"

#include <QString>
#include <string>

namespace kvn::telemost {

// What is Telemost's own: names, texts, brand, one mix on every input,
// width and height asked per stream, the connection rating.
meeting::ModuleTable telemostTable();
// The module for the program's life.
meeting::MeetingModule& telemostModule();

// The canonical meeting link in pasted text (an invitation with words
// around the link, or a bare number); "" when there is none.
QString extractLink(const QString& text);
// A rating word as shown: "Excellent", "Good", "Poor"; "" for any other.
QString qualityText(const std::string& rating);

// The source of an input of the module's type.
using TelemostSource = meeting::ModuleSource<telemostModule>;

}  // namespace kvn::telemost

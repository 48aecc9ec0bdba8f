#pragma once
// What a named function does, as the control editors show it under a
// chosen name: the catalogue's help when it has one, else a table of
// hand-written texts, else a sentence built from the name's family
// ("Stinger3", "SetBusCVolumeFade", "ReplayBCamera4"), else the name split
// into words. Never fails. GUI thread.
#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace kvn {

// The reference text of `name`; empty only for an empty name.
QString functionReferenceText(std::string_view name);

// A CamelCase name (or a piece of one) as words: "SetVolumeFade" reads
// "Set Volume Fade", "NDIOutput" "NDI Output"; a digit after a letter stays.
QString prettifyFunctionName(const QString& text);

// The nineteen transition effects, in the editors' order (no "Cut").
const std::vector<std::string>& transitionNames();

}  // namespace kvn

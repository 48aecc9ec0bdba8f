#pragma once
// The vendor's EffectSettings value (effect number, duration and stinger of
// its four transition buttons, as root-less XML elements "cmdFade.Duration",
// "cmdFade2.Stinger", ...) against the show's four transition slots. An
// export changes only the elements of slots that differ. Plain values.
#include <QString>

#include <vector>

namespace kvn {
struct TransitionSetting;
}

namespace kvn::vmixio {

// A value that does not read changes nothing; an unknown effect number
// leaves that slot's effect.
void applyEffectSettings(const QString& value, std::vector<TransitionSetting>& slots);
// The value to write: `value` itself, character for character, when no
// slot differs or it does not read.
QString effectSettingsText(const QString& value, const std::vector<TransitionSetting>& slots);
// Whether the value reads as a sequence of elements.
bool effectSettingsReadable(const QString& value);

}  // namespace kvn::vmixio

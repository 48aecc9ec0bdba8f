/*
 * Reads and edits the effect and duration of up to four transition slots inside a root-less XML
 * value. The value is parsed into a node tree, and readSlots copies what the tree states over the
 * given slots. effectSettingsText uses that same reading to find which slots differ before it
 * edits a copy of the tree. Slots count from 1 in element names and from 0 in the vector.
 */
#include "interop/effect_settings.h"

#include "interop/conversions.h"
#include "interop/element_setters.h"
#include "interop/xml_tree.h"
#include "model/transition_records.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace kvn::vmixio {

namespace {

constexpr size_t kSlots = 4;

// The first button carries no number: part(1, ".Duration") is "cmdFade.Duration", part(2,
// ".Duration") is "cmdFade2.Duration".
QString slotName(size_t n) { return n == 1 ? QStringLiteral("cmdFade") : QStringLiteral("cmdFade%1").arg(n); }
QString part(size_t n, const char* suffix) { return slotName(n) + QLatin1String(suffix); }

int slotWhole(const QString& text) {
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    // Saturates, so 3000000000 still counts as a large number and not as 0.
    return ok ? int(std::clamp<qlonglong>(v, INT_MIN, INT_MAX)) : 0;
}

std::string stingerName(int n) { return "Stinger" + std::to_string(n); }

// The effect the elements state: a stinger when its number is 1 or more.
std::string statedEffect(const XNode& e, size_t n, const QString& fallback) {
    const int stinger = slotWhole(e.childText(part(n, ".Stinger"), fallback));
    if (stinger >= 1) return stingerName(stinger);
    return effectName(slotWhole(e.childText(part(n, ".TransitionEffect"), fallback)));
}

void readSlots(const XNode& e, std::vector<TransitionSetting>& slots) {
    for (size_t n = 1; n <= kSlots && n <= slots.size(); ++n) {
        TransitionSetting& slot = slots[n - 1];
        // Without this element the slot is left alone, even if a duration is present.
        if (!e.findChild(part(n, ".TransitionEffect"))) continue;
        const std::string effect = statedEffect(e, n, {});
        if (!effect.empty()) slot.effect = effect;
        const double duration = parseNumber(e.childText(part(n, ".Duration")), slot.duration);
        if (std::isfinite(duration)) slot.duration = duration;
    }
}

}  // namespace

void applyEffectSettings(const QString& value, std::vector<TransitionSetting>& slots) {
    XNode e;
    if (setInnerXml(value, e)) readSlots(e, slots);
}

bool effectSettingsReadable(const QString& value) {
    XNode e;
    return setInnerXml(value, e);
}

QString effectSettingsText(const QString& value, const std::vector<TransitionSetting>& slots) {
    XNode a;
    if (!setInnerXml(value, a)) return value;
    XNode b = a;
    // Starts from the wanted slots, so whatever the value does not state, or states with an
    // unknown effect number, counts as no difference.
    std::vector<TransitionSetting> probe = slots;
    readSlots(a, probe);
    for (size_t n = 1; n <= kSlots && n <= slots.size(); ++n) {
        const TransitionSetting& slot = slots[n - 1];
        if (probe[n - 1].effect == slot.effect && std::abs(probe[n - 1].duration - slot.duration) < 0.5) continue;
        const bool stinger = slot.effect.size() >= 7 && slot.effect.starts_with("Stinger");
        const int stingerNumber = stinger ? std::atoi(slot.effect.c_str() + 7) : 0;
        if (statedEffect(b, n, QStringLiteral("0")) != slot.effect) {
            if (!stinger)
                b.setChildText(part(n, ".TransitionEffect"), QString::number(effectNumber(slot.effect)));
            else if (!b.findChild(part(n, ".TransitionEffect")))
                b.setChildText(part(n, ".TransitionEffect"), QStringLiteral("0"));
            // A stinger number of 1 or more outranks the effect number, so an ordinary effect must
            // reset it: going from "Stinger2" to "Cut" writes effect 100 and stinger 0.
            b.setChildText(part(n, ".Stinger"), QString::number(stingerNumber));
        }
        setChildNumberIfChanged(b, part(n, ".Duration"), slot.duration);
    }
    for (XNode& c : b.children) c.selfClosing = false;
    const QString written = innerXml(b);
    return written == innerXml(a) ? value : written;
}

}  // namespace kvn::vmixio

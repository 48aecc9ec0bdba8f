/*
 * Maps eight numbered groups of children, "Mode0" to "Mode7" and their like, to the show's overlay
 * slots and back. Reading touches a slot only if its entry has at least one child, and uses
 * fallbacks for missing settings. Writing goes through the entries and adds a missing child only
 * where the slot differs from a default TransitionSlot, so an untouched element stays as it was.
 * The placement is a whole XML document held as text in one child, which is parsed, changed and
 * serialised again.
 */
#include "interop/overlay_settings.h"

#include "interop/compound_settings.h"
#include "interop/function_elements.h"
#include "interop/conversions.h"
#include "interop/element_setters.h"
#include "interop/matrix_position.h"

#include "model/production_state.h"

#include <cmath>
#include <cstdint>

namespace kvn::vmixio {

namespace {

// Written for a slot without a stinger input. Reading takes this key and an empty text alike as
// none.
const QString kNoStinger = QString::fromLatin1(kNilKey);
constexpr int kOverlayEntries = 8;  // overlay channels 1-4, then stingers 1-4

// Entries 0-3 are slots 0-3, entries 4-7 the stinger slots 8-11.
int slotOf(int entry) { return entry < 4 ? entry : entry + 4; }
QString entryChild(const char* setting, int entry) { return QString::fromLatin1(setting) + QString::number(entry); }


// Text that is no number gives -1, which as an ARGB word has all bits set: opaque white. The bound
// keeps the conversion inside the 64-bit range, which ends near 9.22e18.
std::int64_t argbOf(const QString& text) {
    const double v = finiteNumber(text, -1);
    return std::abs(v) < 9.2e18 ? std::int64_t(std::trunc(v)) : -1;
}

// "Mode1" belongs to entry 1, "Mode11" does not.
bool hasEntry(const XNode& e, int entry) {
    const QString n = QString::number(entry);
    for (const XNode& c : e.children)
        if (c.name.endsWith(n) && (c.name.size() == n.size() || !c.name.at(c.name.size() - n.size() - 1).isDigit())) return true;
    return false;
}

// The placement is stored as a document of its own, so its root needs the namespace attributes
// itself.
XNode positionTemplate() {
    XNode m = matrixPosition(false);
    m.attributes = {{QStringLiteral("xmlns:xsd"), QString::fromLatin1(kXsdNamespace)},
                    {QStringLiteral("xmlns:xsi"), QString::fromLatin1(kXsiNamespace)}};
    return m;
}

void readOverlayEntry(const XNode& e, int n, TransitionSlot& slot) {
    const auto text = [&](const char* setting) { return e.childText(entryChild(setting, n)); };
    const auto number = [&](const char* setting, double fallback) { return finiteNumber(text(setting), fallback); };
    // Mode and Effect are read for the overlay channels only; stinger slots keep the type and
    // effect they had.
    if (n < 4) {
        slot.type = text("Mode") == u"1" ? "PictureInPicture" : "Fullscreen";
        if (const std::string effect = effectName(integerText(text("Effect"))); !effect.empty()) slot.effect = effect;
    }
    slot.effectDuration = number("Duration", 500);
    slot.duration = number("DisplayDuration", 0);
    slot.stingerCutPoint = number("CutPoint", 0);
    slot.border.colour = argbToColour(argbOf(text("BorderColor"))).toStdString();
    slot.border.thickness = number("BorderThickness", 0);
    slot.border.radius = number("BorderRadius", 0);
    // The element counts alpha from 0 to 1 and the slot from 0 to 255: 0.5 becomes 127.5, and
    // writing divides by 255 again.
    slot.alpha = number("Alpha", 1) * 255;
    const QString input = text("Input");
    if (input.isEmpty() || input == kNoStinger)
        slot.stingerInput.reset();
    else
        slot.stingerInput = input.toStdString();
    slot.displayUnderneath = parseBool(text("DisplayUnderneath"), false);
    XNode doc;
    // If the text doesn't parse, the slot keeps the placement it had.
    if (parseXmlText(text("MatrixPosition"), doc)) readPosition(doc, slot.pip, nullptr, nullptr);
}

void writeOverlayEntry(XNode& e, int n, const TransitionSlot& slot) {
    // The yardstick for missing children: a value equal to this one needs no child.
    const TransitionSlot d;
    const auto find = [&](const char* setting) { return e.findChild(entryChild(setting, n)); };
    const auto number = [&](const char* setting, double value, double defaultValue) {
        // The tolerance keeps rounding, such as that of the division by 255, from adding a child.
        if (find(setting) || std::abs(value - defaultValue) > 1e-9) setChildNumberIfChanged(e, entryChild(setting, n), value);
    };
    if (n < 4) {
        const bool pip = slot.type == "PictureInPicture";
        const XNode* mode = find("Mode");
        // Compared by meaning: an existing text other than "1" already says full screen and stays.
        // A missing Mode is added only for picture in picture.
        if (mode ? (mode->text == u"1") != pip : pip) e.setChildText(entryChild("Mode", n), pip ? QStringLiteral("1") : QStringLiteral("0"));
        const XNode* effect = find("Effect");
        // Compared by name, so a number that reads as the slot's effect stays.
        const bool same = effect ? effectName(integerText(effect->text)) == slot.effect : slot.effect == d.effect;
        if (!same) e.setChildText(entryChild("Effect", n), QString::number(effectNumber(slot.effect)));
    }
    number("Duration", slot.effectDuration, d.effectDuration);

    const XNode base0 = positionTemplate();
    XNode defaults = base0;
    putPosition(defaults, d.pip, nullptr, nullptr);
    XNode base;
    const XNode* matrix = find("MatrixPosition");
    const bool readable = matrix && parseXmlText(matrix->text, base);
    if (!readable) base = base0;
    // The new values go into a copy of the stored document, so its other content survives. It is
    // then compared with that document serialised the same way, not with the stored text, so
    // differences in spacing alone cause no rewrite.
    XNode wanted = base;
    putPosition(wanted, slot.pip, nullptr, nullptr);
    const QString text = toXml(wanted);
    // A text that is no document read as the default placement: it stays
    // while the slot keeps that placement.
    const bool changed = readable ? text != toXml(base) : matrix ? slot.pip != d.pip : text != toXml(defaults);
    if (changed) e.setChildText(entryChild("MatrixPosition", n), text);

    number("CutPoint", slot.stingerCutPoint, d.stingerCutPoint);
    const QString colour = QString::fromStdString(slot.border.colour).toUpper();
    const XNode* border = find("BorderColor");
    // The old text is read through argbOf as in readOverlayEntry, so even an unreadable one stays
    // while the slot keeps the colour it was read as. A new colour is written with alpha 255.
    const bool sameColour = border ? colour == argbToColour(argbOf(border->text)) : colour == QString::fromStdString(d.border.colour).toUpper();
    if (!sameColour) e.setChildText(entryChild("BorderColor", n), QString::number(colourToArgb(colour, 255)));
    number("BorderThickness", slot.border.thickness, d.border.thickness);
    number("BorderRadius", slot.border.radius, d.border.radius);
    number("DisplayDuration", slot.duration, d.duration);
    number("Alpha", slot.alpha / 255, d.alpha / 255);
    const QString input = slot.stingerInput && !slot.stingerInput->empty() ? QString::fromStdString(*slot.stingerInput) : kNoStinger;
    // Clearing the stinger input overwrites an existing child with the key for none, but adds no
    // child where there was none.
    if (find("Input") || input != kNoStinger) setChildTextIfChanged(e, entryChild("Input", n), input);
    const QString under = slot.displayUnderneath ? QStringLiteral("1") : QStringLiteral("0");
    if (find("DisplayUnderneath") || slot.displayUnderneath) setChildTextIfChanged(e, entryChild("DisplayUnderneath", n), under);
}

}  // namespace

// Slots 4 to 7 belong to no entry and are left alone here and in writing.
void readOverlaySettings(const XNode& e, ProductionState& show) {
    for (int n = 0; n < kOverlayEntries; ++n)
        if (hasEntry(e, n) && std::size_t(slotOf(n)) < show.overlaySettings.size()) readOverlayEntry(e, n, show.overlaySettings[slotOf(n)]);
}

// Entries the element doesn't have yet are visited too, so a slot changed from its defaults gets
// its children.
void writeOverlaySettings(XNode& e, const ProductionState& show) {
    for (int n = 0; n < kOverlayEntries; ++n)
        if (std::size_t(slotOf(n)) < show.overlaySettings.size()) writeOverlayEntry(e, n, show.overlaySettings[slotOf(n)]);
}

}  // namespace kvn::vmixio

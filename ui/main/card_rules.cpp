/*
 * Turns show state and setting texts into the look and behaviour of an input card. tallyRole
 * yields the role string that both colour functions read, and any role they do not know gets the
 * idle blue. Click actions and card widths take their numbers through one integer reader, whose
 * capped result lets the callers check or clamp the range before narrowing to int.
 */
#include "ui/main/card_rules.h"

#include "model/production_state.h"
#include "ui/kit/theme.h"

#include <algorithm>
#include <optional>
#include <cctype>
#include <string_view>

namespace kvn {

namespace {
constexpr int kDefaultCardWidth = 208;
constexpr int kMaxCardWidth = 4096;

// The integer at the start of `text` (blanks skipped, one sign allowed), like
// atoi but without overflow: a value beyond 32 bits saturates; none when
// there are no digits.
std::optional<long long> leadingInt(std::string_view text)
{
    // Far above the 32-bit range, yet small enough that ten times the cap plus a digit still fits
    // in long long. Further digits are read on without changing a capped value.
    constexpr long long kCap = 1LL << 40;
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    const size_t first = i;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min(value * 10 + (text[i] - '0'), kCap);
    if (i == first)
        return std::nullopt;
    return negative ? -value : value;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}
}  // namespace

// Output wins over preview, so an input that is in both shows as output.
QString tallyRole(const ProductionState& show, const std::set<std::string>& programme, const std::string& key)
{
    if ((show.active && *show.active == key) || programme.count(key))
        return QStringLiteral("output");
    if (show.preview && *show.preview == key)
        return QStringLiteral("preview");
    return {};
}

QColor cardHeaderColour(const QString& role)
{
    if (role == QStringLiteral("output"))
        return theme::outputColour;
    if (role == QStringLiteral("preview"))
        return theme::previewColour;
    return QColor(QStringLiteral("#1A3C75"));
}

QColor cardNumberColour(const QString& role)
{
    if (role == QStringLiteral("output"))
        return theme::outputColour.darker(125);
    if (role == QStringLiteral("preview"))
        return theme::previewColour.darker(125);
    return QColor(QStringLiteral("#18305E"));
}

ClickAction parseClickAction(const std::string& text)
{
    using Kind = ClickAction::Kind;
    if (text == "Preview")
        return {Kind::Preview, 0};
    if (text == "Cut")
        return {Kind::Cut, 0};
    if (text == "QuickPlay")
        return {Kind::QuickPlay, 0};
    if (startsWith(text, "Overlay") && text.size() > 6) {
        // A bare "Overlay" has no number and asks for nothing. "Overlay16" gives index 15, while
        // "Overlay17" is refused.
        const std::optional<long long> channel = leadingInt(std::string_view(text).substr(7));
        if (!channel || *channel < 1 || *channel > kOverlayChannels)
            return {};
        return {Kind::Overlay, int(*channel) - 1};
    }
    if (startsWith(text, "Transition") && text.size() >= 10) {
        // A missing number counts as 0, so "Transition" alone gives -1 and is clamped to the first
        // slot; "Transition9" gives 8 and ends at the last.
        const long long slot = leadingInt(std::string_view(text).substr(10)).value_or(0) - 1;
        return {Kind::Transition, int(std::clamp<long long>(slot, 0, kTransitionButtons - 1))};
    }
    return {};
}

int cardWidthFor(const std::string& inputSize)
{
    const std::optional<long long> width = leadingInt(inputSize);
    // An oversized width falls back to the default instead of being cut to the limit: "5000x100"
    // gives 208.
    if (!width || *width <= 0 || *width > kMaxCardWidth)
        return kDefaultCardWidth;
    return int(*width);
}

}  // namespace kvn

/*
 * Turns a shortcut's input and mix into list items, canonical spellings and a printed summary,
 * computed from the input list passed in. The editor's path is normalizeShortcutInput on opening,
 * shortcutTargets with shortcutTargetIndex for the list and its selected row, then
 * convertShortcutInput on saving. Normalizing comes first because the index compares values
 * exactly. Only the one-argument shortcutSummary reads the store.
 */
#include "ui/controls/shortcut_targets.h"

#include "app/function_catalog.h"
#include "model/input_kinds.h"
#include "model/input_reference.h"
#include "model/store.h"
#include "ui/controls/function_reference.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace kvn {
namespace {

// Empty text is no number, and only ASCII digits count, so "-1" and "2.5" fail.
bool allDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const InputState* inputWithKey(const std::vector<InputState>& inputs, const std::string& key)
{
    for (const InputState& in : inputs)
        if (in.key == key)
            return &in;
    return nullptr;
}

// A negative index from findInputReference becomes null; the pointer aims into `inputs` and holds
// only while that list stays unchanged.
const InputState* referencedInput(const std::vector<InputState>& inputs, const std::string& reference)
{
    const int i = findInputReference(inputs, reference);
    return i < 0 ? nullptr : &inputs[static_cast<std::size_t>(i)];
}

// Matches the canonical spellings alone: "Dynamic3" is fixed, "dynamic3" is not.
bool isFixedTarget(const std::string& input)
{
    static const QRegularExpression dynamic("^Dynamic[1-4]$");
    return input.empty() || input == "Output" || dynamic.match(QString::fromStdString(input)).hasMatch();
}

bool isTransition(const std::string& fn)
{
    const auto& names = transitionNames();
    return std::find(names.begin(), names.end(), fn) != names.end();
}

}  // namespace

std::vector<TargetItem> shortcutTargets(const std::vector<InputState>& inputs, const std::string& input)
{
    std::vector<TargetItem> items = {{"Preview", ""}, {"Output", "Output"}};
    for (int n = 1; n <= 4; ++n) {
        const std::string value = "Dynamic" + std::to_string(n);
        items.push_back({QString::fromStdString(value), value});
    }
    for (const InputState& in : inputs)
        items.push_back({QStringLiteral("%1 %2").arg(in.number).arg(QString::fromStdString(in.title)), in.key});
    // An input that no item carries still gets a row, so shortcutTargetIndex can find it: "7"
    // without an input of that key is listed as "7 (Input 7)".
    if (shortcutTargetIndex(items, input) < 0) {
        const QString text = QString::fromStdString(input);
        items.push_back({allDigits(input) ? QStringLiteral("%1 (Input %1)").arg(text) : text, input});
    }
    return items;
}

int shortcutTargetIndex(const std::vector<TargetItem>& items, const std::string& input)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].value == input)
            return static_cast<int>(i);
    return -1;
}

std::vector<MixItem> shortcutMixes(const std::vector<InputState>& inputs)
{
    std::vector<QString> mixTitles;
    // Inputs with a virtualOf are passed over, so they take no mix number from the ones after
    // them.
    for (const InputState& in : inputs)
        if (inputKind(in.type).picture == PictureOrigin::Mix && in.virtualOf.empty())
            mixTitles.push_back(QString::fromStdString(in.title));
    std::vector<MixItem> items = {{"1  Main (Preview / Output)", 1}};
    for (int n = 2; n <= 16; ++n) {
        // Mix 2 takes title 0: with two Mix inputs, items 2 and 3 carry their titles and 4 to 16
        // the placeholder.
        const std::size_t mixIndex = static_cast<std::size_t>(n - 2);
        const QString name = mixIndex < mixTitles.size() ? mixTitles[mixIndex] : QStringLiteral("(no Mix input yet)");
        items.push_back({QStringLiteral("%1  %2").arg(n).arg(name), n});
    }
    return items;
}

// Stored 0 and 1 both select row 0, the main mix; 5 selects row 4 and 20 is held at row 15.
int shortcutMixIndex(int mix) { return std::clamp(mix, 1, 16) - 1; }

// The main item's value 1 is stored as 0, which shortcutMixIndex maps back to the same row.
int mixOfChoice(int value) { return value < 2 ? 0 : value; }

std::string normalizeShortcutInput(const std::vector<InputState>& inputs, const std::string& input)
{
    static const QRegularExpression output("^(output|active|-1)$", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dynamic("^dynamic([1-4])$", QRegularExpression::CaseInsensitiveOption);
    const QString t = QString::fromStdString(input).trimmed();
    // Tested before the input lookup, so "0" is Preview and cannot name an input; Preview is
    // stored as empty text.
    if (t.isEmpty() || t == "0" || t.compare("preview", Qt::CaseInsensitive) == 0)
        return {};
    if (output.match(t).hasMatch())
        return "Output";
    if (const auto m = dynamic.match(t); m.hasMatch())
        return "Dynamic" + m.captured(1).toStdString();
    if (const InputState* in = referencedInput(inputs, input))
        return in->key;
    return input;
}

std::string convertShortcutInput(const std::vector<InputState>& inputs, const std::string& input, bool byNumber)
{
    // Fixed targets leave first, so the input lookups below cannot turn "Output" into an input's
    // key or number.
    if (isFixedTarget(input))
        return input;
    // An exact key is tried first; findInputReference decides only for text that is no key.
    const InputState* in = inputWithKey(inputs, input);
    if (!in)
        in = referencedInput(inputs, input);
    if (!in)
        return input;
    return byNumber ? std::to_string(in->number) : in->key;
}

QString shortcutSummary(const Shortcut& shortcut, const std::vector<InputState>& inputs)
{
    static const QRegularExpression previewByDefault("^(Cut|Stinger\\d|QuickPlay|OverlayInput\\d(In)?)$");
    static const QRegularExpression timedFn("^(Cut|Stinger\\d|FadeToBlack)$");
    const QString fn = QString::fromStdString(shortcut.fn);
    const bool transition = isTransition(shortcut.fn);

    QString target;
    // Empty input is printed as "Preview" only for transitions and the functions in
    // previewByDefault; for others the target is left out.
    if (shortcut.input.empty()) {
        if (transition || previewByDefault.match(fn).hasMatch())
            target = "Preview";
    } else if (allDigits(shortcut.input)) {
        target = QString::fromStdString(shortcut.input);
    } else if (const InputState* in = inputWithKey(inputs, shortcut.input)) {
        target = QString::number(in->number);
    } else {
        target = QString::fromStdString(shortcut.input);
    }
    // Covers both a number stored as such and one found through a key; "Output" gets no suffix.
    if (allDigits(target.toStdString()))
        target += " Input";

    QStringList parts = {fn};
    if (!target.isEmpty())
        parts << target;
    if (!shortcut.value.empty())
        parts << '"' + QString::fromStdString(shortcut.value) + '"';
    if (shortcut.mix > 1 && functionUsesMix(shortcut.fn))
        parts << QStringLiteral("Mix %1").arg(shortcut.mix);
    QString summary = parts.join(' ');
    // The duration is divided by 1000 and printed as seconds: 500 gives "(0.5s)", 2000 gives
    // "(2s)". Functions outside the two sets print none even when one is stored.
    if (shortcut.duration != 0 && (transition || timedFn.match(fn).hasMatch()))
        summary += QStringLiteral(" (%1s)").arg(shortcut.duration / 1000.0, 0, 'g', 6);
    return summary;
}

QString shortcutSummary(const Shortcut& shortcut) { return shortcutSummary(shortcut, Store::instance().state.inputs); }

}  // namespace kvn

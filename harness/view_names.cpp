/*
 * Tries a script's source name against the known words in turn, ignoring case and outer blanks,
 * and falls back to the programme output for anything else, so no name is an error.
 */
#include "harness/view_names.h"

#include "engine/engine.h"
#include "engine/main_mix.h"
#include "model/store.h"

namespace kvn::harness {

namespace {

// The number after `prefix` (blanks allowed before it), or -1.
int numberAfter(const QString& text, const QString& prefix)
{
    if (!text.startsWith(prefix, Qt::CaseInsensitive))
        return -1;
    bool ok = false;
    const int n = text.mid(prefix.size()).trimmed().toInt(&ok);
    return ok ? n : -1;
}

}  // namespace

ViewKind viewForSource(Engine& engine, const QString& source)
{
    const QString name = source.trimmed();
    if (name.compare(QLatin1String("Preview"), Qt::CaseInsensitive) == 0)
        return ViewKind{ViewKind::Preview};
    if (name.compare(QLatin1String("MultiView"), Qt::CaseInsensitive) == 0)
        return ViewKind{ViewKind::Multiview};
    if (const int n = numberAfter(name, QStringLiteral("MultiView")); n == 1 || n == 2)
        return ViewKind{ViewKind::Multiview, {}, n - 1};
    if (const int n = numberAfter(name, QStringLiteral("Input")); n >= 1) {
        const auto& inputs = engine.store().state.inputs;
        // A number past the last input still gives an input view, with an empty key, and not the
        // programme.
        return ViewKind{ViewKind::Input, n <= int(inputs.size()) ? inputs[std::size_t(n - 1)].key : std::string()};
    }
    if (const int n = numberAfter(name, QStringLiteral("Mix")); n >= 1) {
        const std::string mix = engine.resolveMix(std::to_string(n - 1));
        // Mixes resolve by a number from zero: "Mix 2" asks for "1". "Mix 1", or a mix that
        // resolves to the main one, drops through to the programme.
        if (n > 1 && mix != kMainMix)
            return ViewKind{ViewKind::MixOutput, mix};
    }
    return ViewKind{ViewKind::Output};
}

}  // namespace kvn::harness

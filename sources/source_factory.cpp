/*
 * Chooses the object behind an input: a factory registered for the type comes first, then the
 * maker of the input kind, and last a message card.
 */
#include "sources/source_factory.h"

#include "model/input_kinds.h"
#include "model/input_state.h"
#include "sources/message_source.h"
#include "sources/source_registry.h"

#include <QDebug>

namespace kvn {

std::unique_ptr<Source> startingCard(const InputState& input)
{
    const QString type = QString::fromStdString(input.type);
    return std::make_unique<MessageSource>(input, type, QStringLiteral("This input type is starting\u2026"));
}

std::unique_ptr<Source> unavailableSourceCard(const InputState& input)
{
    qWarning().noquote() << "source:" << QString::fromStdString(input.type) << "inputs are not available";
    return startingCard(input);
}

std::unique_ptr<Source> makeSource(const InputState& input)
{
    if (const SourceFactory* factory = sourceRegistry().find(input.type)) {
        // A factory may return null; the choice then goes on as if none were registered.
        if (auto source = (*factory)(input))
            return source;
    }
    const InputKind& kind = inputKind(input.type);
    // Callers must expect null for kinds that own no source.
    if (!kind.ownsSource())
        return nullptr;
    return kind.maker ? kind.maker(input) : startingCard(input);
}

}  // namespace kvn

// Looking inputs up in a frame's snapshot, and the text of a view.
#include "render/render_plan.h"

#include "model/text.h"

#include <QString>
#include <algorithm>

namespace kvn {

namespace {

bool allDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

const InputState* FrameState::find(std::string_view text) const
{
    if (const auto it = indexByKey.find(std::string(text)); it != indexByKey.end())
        if (it->second >= 0 && std::size_t(it->second) < inputs.size())
            return &inputs[std::size_t(it->second)];
    text = trimmed(text);
    if (text.empty())
        return nullptr;
    if (allDigits(text)) {
        bool ok = false;
        const int number = QString::fromUtf8(text.data(), qsizetype(text.size())).toInt(&ok);
        const auto it =
            std::find_if(inputs.begin(), inputs.end(), [&](const InputState& in) { return in.number == number; });
        return ok && it != inputs.end() ? &*it : nullptr;
    }
    const QString wanted = QString::fromUtf8(text.data(), qsizetype(text.size()));
    for (const InputState& in : inputs)
        if (QString::fromStdString(in.title).compare(wanted, Qt::CaseInsensitive) == 0)
            return &in;
    for (const InputState& in : inputs)
        if (QString::fromStdString(in.title).startsWith(wanted, Qt::CaseInsensitive))
            return &in;
    return nullptr;
}

std::string ViewKind::text() const
{
    return std::to_string(int(kind)) + '|' + name + '|' + std::to_string(number) + '|' + std::to_string(blackLevel) + '|'
           + std::to_string(whiteLevel);
}

}  // namespace kvn

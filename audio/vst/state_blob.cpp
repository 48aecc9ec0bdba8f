#include "audio/vst/state_blob.h"

#include <cstdint>

namespace kvn::vst {

namespace {
constexpr char kMagic[4] = {'K', 'N', 'V', '3'};
constexpr std::int64_t kHeader = 16;  // magic, version and both lengths

void appendUint32(QByteArray& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

std::uint32_t uint32At(const QByteArray& data, std::int64_t at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(std::uint8_t(data[qsizetype(at + i)])) << (8 * i);
    return value;
}
}  // namespace

QByteArray stateBlob(const QByteArray& component, const QByteArray& controller)
{
    QByteArray blob(kMagic, 4);
    appendUint32(blob, 1);
    appendUint32(blob, std::uint32_t(component.size()));
    blob.append(component);
    appendUint32(blob, std::uint32_t(controller.size()));
    blob.append(controller);
    return blob;
}

std::optional<StateParts> stateParts(const QByteArray& data)
{
    const std::int64_t size = data.size();
    if (size < kHeader || !data.startsWith(QByteArray(kMagic, 4)))
        return StateParts{data, std::nullopt};
    // In 64 bits: a length near 2^32 must not wrap below the data's size.
    const std::int64_t c = uint32At(data, 8);
    if (kHeader + c > size)
        return std::nullopt;
    StateParts parts{data.mid(12, qsizetype(c)), std::nullopt};
    const std::int64_t k = uint32At(data, 12 + c);
    if (k != 0 && kHeader + c + k <= size)
        parts.controller = data.mid(qsizetype(kHeader + c), qsizetype(k));
    return parts;
}

std::string stateText(const QByteArray& blob) { return blob.toBase64().toStdString(); }

QByteArray decodeStateText(const std::string& text)
{
    return QByteArray::fromBase64(QByteArray::fromStdString(text));
}

}  // namespace kvn::vst

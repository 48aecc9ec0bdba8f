// The subset of the ".cube" format the LUT effect accepts: "LUT_3D_SIZE n"
// (separated by spaces), comments, keyword lines (ignored: the domain is
// always 0..1) and data lines of three numbers, red varying fastest.
#include "render/cube_file.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cctype>
#include <cmath>

namespace kvn {

namespace {

constexpr char kSizeKeyword[] = "LUT_3D_SIZE";

// The parts of a line between spaces (tabs do not separate).
QList<QByteArray> spaceParts(const QByteArray& line) { return line.split(' '); }

std::vector<QByteArray> nonEmpty(const QList<QByteArray>& parts, std::size_t most)
{
    std::vector<QByteArray> kept;
    for (const QByteArray& part : parts) {
        if (part.isEmpty())
            continue;
        kept.push_back(part);
        if (kept.size() == most)
            break;
    }
    return kept;
}

bool startsWithLetter(const QByteArray& line)
{
    const auto first = static_cast<unsigned char>(line.front());
    if (first < 0x80)
        return std::isalpha(first) != 0;
    const QString text = QString::fromUtf8(line.left(4));
    return !text.isEmpty() && text.front().isLetter();
}

// "nan", "-nan", "NaN(…)" and the like: a value some tools write where a
// computation failed. Such a line is data, not a keyword.
bool notANumberWord(const QByteArray& part)
{
    const QByteArray word = part.startsWith('-') || part.startsWith('+') ? part.mid(1) : part;
    return word.size() >= 3 && word.left(3).toLower() == "nan";
}

// value x 255, held to 0..255 and truncated.
std::uint8_t cubeByte(double value)
{
    const double scaled = value * 255.0;
    if (!(scaled > 0))
        return 0;
    return scaled >= 255.0 ? 255 : std::uint8_t(scaled);
}

void fail(std::string* error, std::string why)
{
    if (error)
        *error = std::move(why);
}

}  // namespace

std::optional<CubeTable> readCube(QIODevice& device, int maxWidth, std::string* error)
{
    // The widest table a texture takes: values past its entries are never used.
    std::int64_t widest = 1;
    while ((widest + 1) * (widest + 1) <= maxWidth)
        ++widest;
    const std::size_t mostValues = std::size_t(widest * widest * widest * 3);
    const auto tooWide = [&] {
        fail(error, "the table is wider than the largest GPU texture");
        return std::nullopt;
    };
    std::int64_t size = 0;
    std::vector<std::uint8_t> values;  // three bytes an entry, in file order
    while (!device.atEnd()) {
        const QByteArray line = device.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith(kSizeKeyword)) {
            const std::vector<QByteArray> parts = nonEmpty(spaceParts(line), 2);
            bool ok = false;
            size = parts.size() == 2 ? parts[1].toInt(&ok) : 0;
            if (!ok)
                size = 0;
            // Refused at its size line: nothing of a table this large is read.
            if (size > widest)
                return tooWide();
            continue;
        }
        const std::vector<QByteArray> parts = nonEmpty(spaceParts(line), 3);
        if (startsWithLetter(line) && (parts.empty() || !notANumberWord(parts.front())))
            continue;
        if (parts.size() < 3 || values.size() >= mostValues)
            continue;
        // A value that is no number would draw as black: the table is
        // refused, naming the first such value (counted from 1).
        for (const QByteArray& part : parts) {
            bool ok = false;
            const double value = part.toDouble(&ok);
            if (notANumberWord(part) || (ok && std::isnan(value))) {
                fail(error, "value " + std::to_string(values.size() + 1) + " of the LUT is not a number");
                return std::nullopt;
            }
            values.push_back(cubeByte(ok ? value : 0.0));
        }
    }

    if (size <= 0) {
        fail(error, "no usable LUT_3D_SIZE");
        return std::nullopt;
    }
    const std::int64_t n = size;
    if (n * n > maxWidth)
        return tooWide();
    const auto entries = std::int64_t(values.size() / 3);
    if (entries / n / n < n) {
        fail(error, "too few values for LUT_3D_SIZE");
        return std::nullopt;
    }

    auto texels = std::make_shared<std::vector<std::uint8_t>>(std::size_t(n * n * n * 4));
    for (std::int64_t k = 0; k < n * n * n; ++k) {
        const std::int64_t r = k % n;
        const std::int64_t g = (k / n) % n;
        const std::int64_t b = k / (n * n);
        std::uint8_t* texel = texels->data() + (g * n * n + b * n + r) * 4;
        texel[0] = values[std::size_t(k * 3)];
        texel[1] = values[std::size_t(k * 3 + 1)];
        texel[2] = values[std::size_t(k * 3 + 2)];
        texel[3] = 255;
    }
    return CubeTable{int(n), std::move(texels)};
}

}  // namespace kvn

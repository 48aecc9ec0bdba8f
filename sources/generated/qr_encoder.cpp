// The QR Code encoder: one data segment (modes are never mixed), the
// smallest version that holds it, the level raised while the version still
// holds it, Reed-Solomon blocks interleaved, and the mask of least penalty.
#include "sources/generated/qr_encoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace kvn::gen {
namespace {

// The standard's error-correction characteristics, by level (L, M, Q, H)
// and version (index 0 unused).
constexpr std::array<std::array<int, 41>, 4> kEccPerBlock{{
    {0,  7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0,  10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {0,  13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {0,  17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
}};
constexpr std::array<std::array<int, 41>, 4> kBlocks{{
    {0,  1,  1,  1,  1,  1,  2,  2,  2,  2,  4,  4,  4,  4,  4,  6,  6,  6,  6,  7,  8,
     8,  9,  9,  10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {0,  1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {0,  1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {0,  1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
}};
// Format bits of each level: L 01, M 00, Q 11, H 10.
constexpr int kFormatLevelBits[4] = {1, 0, 3, 2};
constexpr char kAlphanumerics[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

enum class QrMode { Numeric = 1, Alphanumeric = 2, Byte = 4, Eci = 7 };

struct Segment {
    QrMode mode;
    int count = 0;  // characters; unused for ECI
    std::vector<bool> bits;
};

void appendBits(std::vector<bool>& bits, std::uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        bits.push_back(((value >> i) & 1) != 0);
}

int alphanumericValue(char c)
{
    for (int i = 0; kAlphanumerics[i]; ++i)
        if (kAlphanumerics[i] == c)
            return i;
    return -1;
}

bool isNumeric(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isAlphanumeric(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return alphanumericValue(c) >= 0; });
}

// The segments of `text` and the mode text they give.
std::vector<Segment> makeSegments(const std::string& text, const QrOptions& options, std::string& modeText)
{
    std::string wanted = options.mode;
    if (wanted.empty())
        wanted = isNumeric(text) ? "Numeric" : isAlphanumeric(text) ? "Alphanumeric" : "Byte";
    Segment data{QrMode::Byte, int(text.size()), {}};
    if (wanted == "Numeric" && isNumeric(text)) {
        data.mode = QrMode::Numeric;
        for (std::size_t i = 0; i < text.size(); i += 3) {
            const std::size_t n = std::min<std::size_t>(3, text.size() - i);
            appendBits(data.bits, std::uint32_t(std::stoi(text.substr(i, n))), int(n * 3 + 1));
        }
        modeText = "Numeric";
        return {data};
    }
    if (wanted == "Alphanumeric" && isAlphanumeric(text)) {
        data.mode = QrMode::Alphanumeric;
        std::size_t i = 0;
        for (; i + 1 < text.size(); i += 2)
            appendBits(data.bits, std::uint32_t(alphanumericValue(text[i]) * 45 + alphanumericValue(text[i + 1])), 11);
        if (i < text.size())
            appendBits(data.bits, std::uint32_t(alphanumericValue(text[i])), 6);
        modeText = "Alphanumeric";
        return {data};
    }
    for (const char c : text)
        appendBits(data.bits, std::uint8_t(c), 8);
    const bool wide = std::any_of(text.begin(), text.end(), [](char c) { return std::uint8_t(c) >= 0x80; });
    if (wide && options.utf8Eci) {
        Segment eci{QrMode::Eci, 0, {}};
        appendBits(eci.bits, 26, 8);
        modeText = "Byte (UTF-8 ECI)";
        return {eci, data};
    }
    modeText = "Byte";
    return {data};
}

int countBits(QrMode mode, int version)
{
    const int band = version <= 9 ? 0 : version <= 26 ? 1 : 2;
    switch (mode) {
    case QrMode::Numeric: return std::array{10, 12, 14}[band];
    case QrMode::Alphanumeric: return std::array{9, 11, 13}[band];
    case QrMode::Byte: return std::array{8, 16, 16}[band];
    case QrMode::Eci: return 0;
    }
    return 0;
}

int rawDataModules(int v)
{
    int result = (16 * v + 128) * v + 64;
    if (v >= 2) {
        const int a = v / 7 + 2;
        result -= (25 * a - 10) * a - 55;
        if (v >= 7)
            result -= 36;
    }
    return result;
}

int dataCodewords(int version, int level)
{
    return rawDataModules(version) / 8 - kEccPerBlock[level][version] * kBlocks[level][version];
}

// Bits the segments take in `version`; -1 when a count does not fit.
long usedBits(const std::vector<Segment>& segments, int version)
{
    long total = 0;
    for (const Segment& segment : segments) {
        const int cb = countBits(segment.mode, version);
        if (segment.mode != QrMode::Eci && segment.count >= (1L << cb))
            return -1;
        total += 4 + cb + long(segment.bits.size());
    }
    return total;
}

// GF(256) with x^8 + x^4 + x^3 + x^2 + 1.
std::uint8_t gfMultiply(std::uint8_t x, std::uint8_t y)
{
    int z = 0;
    for (int i = 7; i >= 0; --i) {
        z = (z << 1) ^ ((z >> 7) * 0x11D);
        z ^= ((y >> i) & 1) * x;
    }
    return std::uint8_t(z);
}

// Coefficients of prod (x - 2^i), i < degree, highest power first (the
// leading 1 left out).
std::vector<std::uint8_t> rsGenerator(int degree)
{
    std::vector<std::uint8_t> result(std::size_t(degree), 0);
    result.back() = 1;
    std::uint8_t root = 1;
    for (int i = 0; i < degree; ++i) {
        for (std::size_t j = 0; j < result.size(); ++j) {
            result[j] = gfMultiply(result[j], root);
            if (j + 1 < result.size())
                result[j] ^= result[j + 1];
        }
        root = gfMultiply(root, 2);
    }
    return result;
}

std::vector<std::uint8_t> rsRemainder(const std::vector<std::uint8_t>& data, const std::vector<std::uint8_t>& generator)
{
    std::vector<std::uint8_t> result(generator.size(), 0);
    for (const std::uint8_t b : data) {
        const std::uint8_t factor = b ^ result.front();
        result.erase(result.begin());
        result.push_back(0);
        for (std::size_t i = 0; i < result.size(); ++i)
            result[i] ^= gfMultiply(generator[i], factor);
    }
    return result;
}

// Data codewords split into blocks, each followed by its error correction,
// read out interleaved.
std::vector<std::uint8_t> interleave(const std::vector<std::uint8_t>& data, int version, int level)
{
    const int blocks = kBlocks[level][version];
    const int ecc = kEccPerBlock[level][version];
    const int raw = rawDataModules(version) / 8;
    const int shortBlocks = blocks - raw % blocks;
    const int shortLength = raw / blocks;
    const std::vector<std::uint8_t> generator = rsGenerator(ecc);
    std::vector<std::vector<std::uint8_t>> made;
    std::size_t at = 0;
    for (int i = 0; i < blocks; ++i) {
        const int dataLength = shortLength - ecc + (i < shortBlocks ? 0 : 1);
        std::vector<std::uint8_t> block(data.begin() + long(at), data.begin() + long(at) + dataLength);
        at += std::size_t(dataLength);
        const std::vector<std::uint8_t> check = rsRemainder(block, generator);
        if (i < shortBlocks)
            block.push_back(0);  // placeholder, skipped below
        block.insert(block.end(), check.begin(), check.end());
        made.push_back(std::move(block));
    }
    std::vector<std::uint8_t> result;
    for (std::size_t i = 0; i < made.front().size(); ++i) {
        for (int j = 0; j < blocks; ++j) {
            if (i != std::size_t(shortLength - ecc) || j >= shortBlocks)
                result.push_back(made[std::size_t(j)][i]);
        }
    }
    return result;
}

class QrGrid {
public:
    QrGrid(int version)
        : version_(version), size_(version * 4 + 17), modules_(std::size_t(size_ * size_), 0),
          function_(std::size_t(size_ * size_), false)
    {
    }

    int size() const { return size_; }
    std::vector<std::uint8_t>& modules() { return modules_; }
    bool get(int x, int y) const { return modules_[std::size_t(y * size_ + x)] != 0; }
    void set(int x, int y, bool dark) { modules_[std::size_t(y * size_ + x)] = dark ? 1 : 0; }
    void setFunction(int x, int y, bool dark)
    {
        set(x, y, dark);
        function_[std::size_t(y * size_ + x)] = true;
    }
    bool isFunction(int x, int y) const { return function_[std::size_t(y * size_ + x)]; }

    void drawFunctionPatterns()
    {
        for (int i = 0; i < size_; ++i) {
            setFunction(6, i, i % 2 == 0);
            setFunction(i, 6, i % 2 == 0);
        }
        drawFinder(3, 3);
        drawFinder(size_ - 4, 3);
        drawFinder(3, size_ - 4);
        const std::vector<int> positions = alignmentPositions();
        const int n = int(positions.size());
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                if ((i == 0 && j == 0) || (i == 0 && j == n - 1) || (i == n - 1 && j == 0))
                    continue;
                drawAlignment(positions[std::size_t(i)], positions[std::size_t(j)]);
            }
        }
        drawFormat(0, 0);  // reserves the areas; written again once the mask is known
        drawVersion();
    }

    void drawFormat(int levelBits, int mask)
    {
        const int data = levelBits << 3 | mask;
        int rem = data;
        for (int i = 0; i < 10; ++i)
            rem = (rem << 1) ^ ((rem >> 9) * 0x537);
        const int bits = (data << 10 | rem) ^ 0x5412;
        const auto bit = [bits](int i) { return ((bits >> i) & 1) != 0; };
        for (int i = 0; i <= 5; ++i)
            setFunction(8, i, bit(i));
        setFunction(8, 7, bit(6));
        setFunction(8, 8, bit(7));
        setFunction(7, 8, bit(8));
        for (int i = 9; i < 15; ++i)
            setFunction(14 - i, 8, bit(i));
        for (int i = 0; i < 8; ++i)
            setFunction(size_ - 1 - i, 8, bit(i));
        for (int i = 8; i < 15; ++i)
            setFunction(8, size_ - 15 + i, bit(i));
        setFunction(8, size_ - 8, true);  // the dark module
    }

    void placeCodewords(const std::vector<std::uint8_t>& codewords)
    {
        std::size_t i = 0;
        const std::size_t total = codewords.size() * 8;
        for (int right = size_ - 1; right >= 1; right -= 2) {
            if (right == 6)
                right = 5;
            for (int vert = 0; vert < size_; ++vert) {
                for (int j = 0; j < 2; ++j) {
                    const int x = right - j;
                    const bool upward = ((right + 1) & 2) == 0;
                    const int y = upward ? size_ - 1 - vert : vert;
                    if (!isFunction(x, y) && i < total) {
                        set(x, y, ((codewords[i >> 3] >> (7 - int(i & 7))) & 1) != 0);
                        ++i;
                    }
                }
            }
        }
    }

    void applyMask(int mask)
    {
        for (int y = 0; y < size_; ++y) {
            for (int x = 0; x < size_; ++x) {
                if (isFunction(x, y))
                    continue;
                bool invert = false;
                switch (mask) {
                case 0: invert = (x + y) % 2 == 0; break;
                case 1: invert = y % 2 == 0; break;
                case 2: invert = x % 3 == 0; break;
                case 3: invert = (x + y) % 3 == 0; break;
                case 4: invert = (x / 3 + y / 2) % 2 == 0; break;
                case 5: invert = x * y % 2 + x * y % 3 == 0; break;
                case 6: invert = (x * y % 2 + x * y % 3) % 2 == 0; break;
                default: invert = ((x + y) % 2 + x * y % 3) % 2 == 0; break;
                }
                if (invert)
                    set(x, y, !get(x, y));
            }
        }
    }

    long penalty() const;

private:
    void drawFinder(int cx, int cy)
    {
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                const int x = cx + dx;
                const int y = cy + dy;
                const int dist = std::max(std::abs(dx), std::abs(dy));
                if (x >= 0 && x < size_ && y >= 0 && y < size_)
                    setFunction(x, y, dist != 2 && dist != 4);
            }
        }
    }

    void drawAlignment(int cx, int cy)
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                setFunction(cx + dx, cy + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
    }

    void drawVersion()
    {
        if (version_ < 7)
            return;
        int rem = version_;
        for (int i = 0; i < 12; ++i)
            rem = (rem << 1) ^ ((rem >> 11) * 0x1F25);
        const long bits = long(version_) << 12 | rem;
        for (int i = 0; i < 18; ++i) {
            const bool dark = ((bits >> i) & 1) != 0;
            const int a = size_ - 11 + i % 3;
            const int b = i / 3;
            setFunction(a, b, dark);
            setFunction(b, a, dark);
        }
    }

    std::vector<int> alignmentPositions() const
    {
        if (version_ == 1)
            return {};
        const int count = version_ / 7 + 2;
        const int step = version_ == 32 ? 26 : (version_ * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
        std::vector<int> result{6};
        for (int i = 0, pos = size_ - 7; i < count - 1; ++i, pos -= step)
            result.insert(result.begin() + 1, pos);
        return result;
    }

    int version_;
    int size_;
    std::vector<std::uint8_t> modules_;
    std::vector<bool> function_;
};

// Finder-like runs: `runs` holds the latest run lengths, newest first.
struct RunHistory {
    explicit RunHistory(int size) : size_(size) {}

    // Adds the run that just ended (the first one with the outside light).
    void push(int length)
    {
        if (runs_[0] == 0)
            length += size_;
        std::copy_backward(runs_.begin(), runs_.end() - 1, runs_.end());
        runs_[0] = length;
    }

    // Points for the light run that just ended at runs_[0].
    int score() const
    {
        const int n = runs_[1];
        const bool core = n > 0 && runs_[2] == n && runs_[3] == n * 3 && runs_[4] == n && runs_[5] == n;
        if (!core)
            return 0;
        return (runs_[0] >= n * 4 && runs_[6] >= n ? 40 : 0) + (runs_[6] >= n * 4 && runs_[0] >= n ? 40 : 0);
    }

    int size_;
    std::array<int, 7> runs_{};
};

long lineScore(const QrGrid& grid, bool rows, int line)
{
    const int size = grid.size();
    long score = 0;
    RunHistory history(size);
    bool colour = false;  // the outside counts as light
    int run = 0;
    for (int i = 0; i < size; ++i) {
        const bool dark = rows ? grid.get(i, line) : grid.get(line, i);
        if (dark == colour) {
            ++run;
            if (run == 5)
                score += 3;
            else if (run > 5)
                ++score;
            continue;
        }
        history.push(run);
        if (!colour)
            score += history.score();
        colour = dark;
        run = 1;
    }
    // The last run and the light outside after it.
    if (colour) {
        history.push(run);
        run = 0;
    }
    history.push(run + size);
    score += history.score();
    return score;
}

long QrGrid::penalty() const
{
    long score = 0;
    for (int i = 0; i < size_; ++i)
        score += lineScore(*this, true, i) + lineScore(*this, false, i);
    for (int y = 0; y + 1 < size_; ++y) {
        for (int x = 0; x + 1 < size_; ++x) {
            const bool c = get(x, y);
            if (c == get(x + 1, y) && c == get(x, y + 1) && c == get(x + 1, y + 1))
                score += 3;
        }
    }
    long dark = 0;
    for (const std::uint8_t m : modules_)
        dark += m;
    const long total = long(size_) * size_;
    const long k = (std::labs(dark * 20 - total * 10) + total - 1) / total - 1;
    return score + k * 10;
}

}  // namespace

QrSymbol qrEncode(const std::string& text, const QrOptions& options, std::string* error)
{
    std::string modeText;
    const std::vector<Segment> segments = makeSegments(text, options, modeText);
    int level = std::clamp(options.level, 0, 3);
    const int first = std::clamp(options.minVersion, 1, 40);
    const int last = std::clamp(options.maxVersion, 1, 40);
    int version = 0;
    long used = 0;
    for (int v = first; v <= last; ++v) {
        used = usedBits(segments, v);
        if (used >= 0 && used <= long(dataCodewords(v, level)) * 8) {
            version = v;
            break;
        }
    }
    if (version == 0) {
        if (error)
            *error = "Text is too long for a QR code (" + std::to_string(text.size()) + " bytes)";
        return {};
    }
    if (options.boostLevel) {
        for (int candidate = 1; candidate <= 3; ++candidate)
            if (candidate > level && used <= long(dataCodewords(version, candidate)) * 8)
                level = candidate;
    }

    const long capacity = long(dataCodewords(version, level)) * 8;
    std::vector<bool> bits;
    for (const Segment& segment : segments) {
        appendBits(bits, std::uint32_t(segment.mode), 4);
        if (segment.mode != QrMode::Eci)
            appendBits(bits, std::uint32_t(segment.count), countBits(segment.mode, version));
        bits.insert(bits.end(), segment.bits.begin(), segment.bits.end());
    }
    appendBits(bits, 0, int(std::min<long>(4, capacity - long(bits.size()))));
    appendBits(bits, 0, int((8 - bits.size() % 8) % 8));
    for (std::uint32_t pad = 0xEC; long(bits.size()) < capacity; pad ^= 0xEC ^ 0x11)
        appendBits(bits, pad, 8);
    std::vector<std::uint8_t> data(bits.size() / 8, 0);
    for (std::size_t i = 0; i < bits.size(); ++i)
        data[i >> 3] |= std::uint8_t(bits[i] ? 1 << (7 - (i & 7)) : 0);

    QrGrid grid(version);
    grid.drawFunctionPatterns();
    grid.placeCodewords(interleave(data, version, level));
    int mask = options.mask;
    if (mask < 0 || mask > 7) {
        long best = -1;
        for (int candidate = 0; candidate < 8; ++candidate) {
            grid.applyMask(candidate);
            grid.drawFormat(kFormatLevelBits[level], candidate);
            const long score = grid.penalty();
            if (best < 0 || score < best) {
                best = score;
                mask = candidate;
            }
            grid.applyMask(candidate);  // a mask is its own inverse
        }
    }
    grid.applyMask(mask);
    grid.drawFormat(kFormatLevelBits[level], mask);

    QrSymbol symbol;
    symbol.version = version;
    symbol.size = grid.size();
    symbol.mask = mask;
    symbol.level = level;
    symbol.mode = modeText;
    symbol.modules = std::move(grid.modules());
    return symbol;
}

}  // namespace kvn::gen

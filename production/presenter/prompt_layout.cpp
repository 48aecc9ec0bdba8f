// Laying out a script: paragraphs wrapped with QTextLayout into display
// lines, headings in the bold face and a little narrower, the end marker
// appended; and the shared cache of the six most recently built layouts.
#include "production/presenter/prompt_layout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <mutex>

namespace kvn::presenter {

namespace {

// Turns a script and a frame size into numbered display lines. prompterLayout makes a key with
// layoutKey and looks for it in the cache; on a miss buildLayout splits the script into
// paragraphs, sorts them with paragraphKind and passes their text to wrap, which first sends it
// through breakable. The finished layout carries the same key, which is how a later lookup finds
// it. The cache is the only shared state, and its mutex guards the list, not the building.
constexpr std::size_t kCachedLayouts = 6;

std::string printed(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

const char* flag(bool value) { return value ? "1" : "0"; }

// QTextLayout takes time growing with the square of a run it cannot break
// (a script of one 8 MB word held a thread for minutes): a zero-width space
// after every 256 characters of such a run lets it break there.
constexpr int kLongestRun = 256;
constexpr QChar kZeroWidthSpace(0x200B);

QString breakable(const QString& text)
{
    QString out;
    int run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        run = c.isSpace() || c == kZeroWidthSpace ? 0 : run + 1;
        // The 257th character of a run gets the break before it and starts a new run, so 600
        // letters get two breaks, after 256 and after 512. A low surrogate waits for the next
        // character, so a surrogate pair is not split.
        if (run > kLongestRun && !c.isLowSurrogate()) {
            // Nothing is copied until the first break, so an empty out means the text is unchanged
            // so far.
            if (out.isEmpty())
                out = text.left(i);
            out += kZeroWidthSpace;
            run = 1;
        }
        if (!out.isEmpty())
            out += c;
    }
    return out.isEmpty() ? text : out;
}

// The display lines of one paragraph; an empty text is one empty line.
QStringList wrap(const QString& given, const QFont& font, double width)
{
    if (given.isEmpty())
        return {QString()};
    const QString text = breakable(given);
    const bool broken = text.size() != given.size();
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Qt fills the line when its width is set, so this must come before the text range is read
        // and before the next createLine.
        line.setLineWidth(std::max(1.0, width));
        QString part = text.mid(line.textStart(), line.textLength());
        qsizetype end = part.size();
        while (end > 0 && part[end - 1].isSpace())
            --end;
        part.truncate(end);
        // The marks from breakable serve only the wrapping and must not reach the display text.
        if (broken)
            part.remove(kZeroWidthSpace);
        lines.push_back(part);
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines.push_back(QString());
    return lines;
}

struct LayoutCache {
    std::mutex mutex;
    std::list<std::shared_ptr<const PLayout>> layouts;  // most recently built first
};

LayoutCache& layoutCache()
{
    static LayoutCache instance;
    return instance;
}

}  // namespace

double usableSize(const PrompterParams& params)
{
    return std::clamp(finiteOr(params.size, 72), kMinFontSize, kMaxFontSize);
}

QFont prompterFont(const PrompterParams& params, double pixels, bool forceBold)
{
    QFont font(QString::fromStdString(params.font.empty() ? std::string("Arial") : params.font));
    // Clamping before the conversion keeps the number inside int. Size 72 in a 216-line frame
    // arrives as 14.4 and becomes 14.
    font.setPixelSize(std::max(4, int(std::lround(std::clamp(finiteOr(pixels, 4), 4.0, 1e5)))));
    font.setWeight(params.bold || forceBold ? QFont::Bold : QFont::Normal);
    return font;
}

// A parameter that buildLayout starts to read must be added here too, or changing it would return
// the old layout. Colours, alignment and scroll position are left out because a layout holds none
// of them, so changing those reuses it.
std::string layoutKey(const PrompterParams& params, QSize frame)
{
    const QString text = QString::fromStdString(params.text);
    std::string key = std::to_string(std::uint64_t(qHash(text, 0)));
    key += '|' + std::to_string(text.size());
    key += '|' + params.font;
    key += '|' + printed(params.size);
    key += '|' + std::string(flag(params.bold));
    key += '|' + printed(params.lineSpacing);
    key += '|' + printed(params.margin);
    key += '|' + std::string(flag(params.uppercase));
    key += '|' + std::string(flag(params.endMarker));
    key += '|' + std::to_string(frame.width()) + 'x' + std::to_string(frame.height());
    return key;
}

std::shared_ptr<const PLayout> buildLayout(const PrompterParams& params, QSize frame)
{
    auto layout = std::make_shared<PLayout>();
    PLayout& l = *layout;
    l.width = std::max(frame.width(), 1);
    l.height = std::max(frame.height(), 1);
    l.scale = l.height / 1080.0;
    const QFont body = prompterFont(params, usableSize(params) * l.scale, false);
    const QFont heading = prompterFont(params, usableSize(params) * l.scale, true);
    const QFontMetricsF metrics(body);
    l.ascent = metrics.ascent();
    // One pitch, measured on the body font, serves headings and body lines alike.
    l.lineHeight = std::max(4.0, metrics.height() * std::clamp(finiteOr(params.lineSpacing, 1.35), 0.8, 4.0));
    // A 384-pixel frame with 10 percent gives a margin of 38 and a text column of 308.
    l.margin = int(std::lround(l.width * std::clamp(finiteOr(params.margin, 10), 0.0, 40.0) / 100));
    l.textWidth = std::max(40, l.width - 2 * l.margin);

    const QStringList paragraphs = scriptParagraphs(QString::fromStdString(params.text));
    l.paragraphs.reserve(std::size_t(paragraphs.size()));
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        // Upper-casing comes before wrapping because it changes widths, and can change the length;
        // section names get it too.
        const QString paragraph = params.uppercase ? paragraphs[i].toUpper() : paragraphs[i];
        const int start = int(l.lines.size());
        const int index = int(i);
        QString name;
        switch (paragraphKind(paragraph, &name)) {
        case ParagraphKind::Blank:
            l.lines.push_back({QString(), ParagraphKind::Blank, index});
            break;
        case ParagraphKind::Heading:
            l.sectionStarts.push_back(start);
            l.sectionNames.push_back(name);
            // A heading of "#" marks alone has an empty name, and wrap still returns one empty
            // line, so its section start points at an existing line.
            for (const QString& line : wrap(name, heading, l.textWidth - 30 * l.scale))
                l.lines.push_back({line, ParagraphKind::Heading, index});
            break;
        default:
            for (const QString& line : wrap(paragraph, body, l.textWidth))
                l.lines.push_back({line, ParagraphKind::Body, index});
            break;
        }
        l.paragraphs.push_back({start, int(l.lines.size()) - start});
    }
    if (params.endMarker) {
        l.lines.push_back({QString(), ParagraphKind::Blank, -1});
        l.lines.push_back({QStringLiteral("END"), ParagraphKind::End, -1});
    }
    // Positions count from 0: one body line with the end marker makes three lines and a last
    // position of 2.
    l.maxLine = std::max(0, int(l.lines.size()) - 1);
    l.key = layoutKey(params, frame);
    return layout;
}

std::shared_ptr<const PLayout> prompterLayout(const PrompterParams& params, QSize frame)
{
    const std::string key = layoutKey(params, frame);
    LayoutCache& c = layoutCache();
    {
        std::lock_guard lock(c.mutex);
        for (const auto& layout : c.layouts)
            if (layout->key == key)
                return layout;
    }
    // Two threads that miss the same key together each build and insert an equal layout. Dropping
    // one from the list does not end it for callers that still hold the shared pointer.
    auto built = buildLayout(params, frame);  // without the lock: a long script takes a while
    std::lock_guard lock(c.mutex);
    c.layouts.push_front(built);
    while (c.layouts.size() > kCachedLayouts)
        c.layouts.pop_back();
    return built;
}

}  // namespace kvn::presenter

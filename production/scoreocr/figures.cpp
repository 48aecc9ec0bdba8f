// The figure templates, matching by nearest shape with a margin, reading a
// row of figures with its separators, and learning from accepted reads.
#include "production/scoreocr/figures.h"

#include <QFont>
#include <QFontInfo>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kvn::ocr {

namespace {

// Turns a prepared row of glyphs into text such as 12:45 and lets later reads draw on earlier
// ones. readFigures sorts the glyphs by size into figures and small flecks, asks matchFigure for
// the character of each figure and sets separators from the flecks between them. matchFigure
// weighs drawn templates and learned shapes alike, so what learnFigures stores sways later
// matches. Both work on the one Library under its mutex, and the first match draws the templates
// while holding it.
constexpr std::size_t kLearnedPerCharacter = 8;

bool figsDebug()
{
    static const bool set = std::getenv("KVN_OCR_FIGS_DEBUG") != nullptr;
    return set;
}

}  // namespace

namespace figs {

Library& Library::instance()
{
    static Library library;
    return library;
}

const std::vector<std::string>& templateFamilies()
{
    static const std::vector<std::string> families = {"Arial",  "Helvetica",     "Verdana", "Segoe UI",
                                                      "Tahoma", "Roboto", "DIN Alternate", "Futura"};
    return families;
}

// Sets `prepared` without testing it, so the caller must: a second call would append every
// template again.
void Library::prepare()
{
    prepared = true;
    for (const std::string& family : templateFamilies()) {
        for (const QFont::Weight weight : {QFont::Bold, QFont::Normal}) {
            // The check below compares only the first four letters, so "Segoe UI" accepts a
            // resolved family containing "sego" in upper or lower case.
            QFont font(QString::fromStdString(family));
            font.setPixelSize(64);
            font.setWeight(weight);
            // A stand-in family draws other shapes than the ones asked for.
            if (!QFontInfo(font).family().contains(QString::fromStdString(family.substr(0, 4)), Qt::CaseInsensitive))
                continue;
            for (char ch = '0'; ch <= '9'; ++ch) {
                QImage picture(64, 96, QImage::Format_Grayscale8);
                picture.fill(255);
                QPainter painter(&picture);
                painter.setRenderHint(QPainter::TextAntialiasing);
                painter.setFont(font);
                painter.setPen(Qt::black);
                painter.drawText(picture.rect(), Qt::AlignCenter, QString(QChar(ch)));
                painter.end();
                // The box of the ink. x1 stays -1 when no pixel is darker than 128, and such a
                // digit gets no template.
                int x0 = 64, y0 = 96, x1 = -1, y1 = -1;
                for (int y = 0; y < 96; ++y)
                    for (int x = 0; x < 64; ++x)
                        if (picture.constScanLine(y)[x] < 128) {
                            x0 = std::min(x0, x);
                            x1 = std::max(x1, x);
                            y0 = std::min(y0, y);
                            y1 = std::max(y1, y);
                        }
                if (x1 < 0)
                    continue;
                templates.push_back({ch, glyphDescriptor(x0, y0, x1, y1, [&](int x, int y) {
                                         return picture.constScanLine(y)[x] < 128;
                                     })});
            }
        }
    }
}

}  // namespace figs

FigureMatch matchFigure(const GlyphDescriptor& descriptor, bool strict)
{
    figs::Library& library = figs::Library::instance();
    std::lock_guard lock(library.mutex);
    if (!library.prepared)
        library.prepare();
    // One distance per character, the smallest over all its shapes. Two close templates of the
    // same digit therefore cannot shrink the margin, which is measured between different
    // characters.
    std::map<char, double> nearest;
    auto consider = [&](char ch, const GlyphDescriptor& shape) {
        const double d = shapeDistance(descriptor, shape);
        const auto found = nearest.find(ch);
        if (found == nearest.end() || d < found->second)
            nearest[ch] = d;
    };
    for (const figs::Template& t : library.templates)
        consider(t.ch, t.descriptor);
    for (const auto& [ch, shapes] : library.learned)
        for (const GlyphDescriptor& shape : shapes)
            consider(ch, shape);

    // 1e9 means no rival yet, so a lone candidate passes the margin test. A distance equal to the
    // best goes to `second`, which makes the margin 0 and the match refused.
    double best = 1e9;
    double second = 1e9;
    char bestCh = 0;
    for (const auto& [ch, d] : nearest) {
        if (d < best) {
            second = best;
            best = d;
            bestCh = ch;
        } else {
            second = std::min(second, d);
        }
    }
    if (figsDebug()) {
        char secondCh = 0;
        for (const auto& [ch, d] : nearest)
            if (ch != bestCh && d == second)
                secondCh = ch;
        std::fprintf(stderr, "[figs] %c %.3f / %c %.3f ar %.2f\n", bestCh, best, secondCh, second,
                     double(descriptor[240]));
    }
    // Near enough, and clearly ahead of the runner-up. Best 0.10 with second 0.15 passes the loose
    // test (margin 0.05 against 0.035) but fails the strict one, which wants 0.08.
    const bool accepted =
        bestCh != 0 && best <= (strict ? 0.12 : 0.17) && second - best >= (strict ? 0.08 : 0.035);
    if (!accepted)
        return {};
    // A distance of 0.10 scores 0.75. The limits above keep accepted scores at 0.575 or more, or
    // 0.70 when strict.
    return {bestCh, std::clamp(1 - 2.5 * best, 0.0, 1.0)};
}

// One figure that cannot be matched fails the whole read, so no partial text is returned. The text
// follows the order of prep.glyphs, which has to run left to right.
FigureRead readFigures(const TextPrep& prep, bool strict)
{
    const double bh = std::max(1, prep.bandBottom - prep.bandTop + 1);
    std::vector<QPoint> flecks = prep.marks;
    std::vector<const GlyphShape*> figures;
    for (const GlyphShape& g : prep.glyphs) {
        // In a band 60 high, a glyph under 21 pixels both ways is a fleck, kept as its centre
        // point.
        if (g.y1 - g.y0 + 1 < 0.35 * bh && g.x1 - g.x0 + 1 < 0.35 * bh)
            flecks.emplace_back((g.x0 + g.x1) / 2, (g.y0 + g.y1) / 2);
        else
            figures.push_back(&g);
    }
    if (figures.empty() || figures.size() > 12)
        return {};
    FigureRead read;
    double confidence = 1.0;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const GlyphShape& g = *figures[i];
        if (i > 0) {
            bool high = false;
            int low = 0;
            for (const QPoint& s : flecks)
                if (s.x() > figures[i - 1]->x1 && s.x() < g.x0) {
                    // With the band top at 10 and a height of 60 the limit is 52. One mark at or
                    // above it makes a colon, even when the lower dot is lost; a single mark below
                    // makes a point, and several low ones write nothing.
                    if (s.y() <= prep.bandTop + 0.7 * bh)
                        high = true;
                    else
                        ++low;
                }
            if (high)
                read.text += ':';
            else if (low == 1)
                read.text += '.';
        }
        const int height = g.y1 - g.y0 + 1;
        const int width = g.x1 - g.x0 + 1;
        // A low, wide glyph is a dash and skips the matching, so it leaves the confidence as it
        // was.
        if (height < 0.45 * bh && height < width) {
            read.text += '-';
            continue;
        }
        if (height < 0.6 * bh)
            return {};
        const FigureMatch match = matchFigure(g.descriptor, strict);
        if (!match.ch)
            return {};
        read.text += match.ch;
        confidence = std::min(confidence, match.score);
    }
    read.confidence = confidence;
    return read;
}

// Pairs the digits of `text` with the tall glyphs by position: "12:45" gives 1245 and needs
// exactly four glyphs of at least 0.6 of the band height.
void learnFigures(const TextPrep& prep, const std::string& text)
{
    std::string digits;
    for (const char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    const double bh = std::max(1, prep.bandBottom - prep.bandTop + 1);
    std::vector<const GlyphShape*> tall;
    for (const GlyphShape& g : prep.glyphs)
        if (g.y1 - g.y0 + 1 >= 0.6 * bh)
            tall.push_back(&g);
    // With unequal counts the pairing would file shapes under the wrong digit, so nothing is
    // learned. Texts of one or two digits are passed over as well.
    if (digits.size() <= 2 || digits.size() != tall.size())
        return;
    figs::Library& library = figs::Library::instance();
    std::lock_guard lock(library.mutex);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        std::vector<GlyphDescriptor>& shapes = library.learned[digits[i]];
        shapes.push_back(tall[i]->descriptor);
        // The ninth shape of a character pushes out its oldest.
        if (shapes.size() > kLearnedPerCharacter)
            shapes.erase(shapes.begin());
    }
}

}  // namespace kvn::ocr

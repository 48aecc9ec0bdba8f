// "__PresenterShift" and "__PresenterSheet": the picture measurements the
// presenter's end-to-end checks make.
#include "production/presenter/presenter_diagnostics.h"

#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/folders.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/later_reply.h"
#include "sources/picture_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kvn::presenter {

namespace {

// Above the largest possible mean difference of 255, so a shift that compared nothing never beats
// one that compared pixels.
constexpr double kNoPixels = 1e18;
constexpr int kMaxSheetSide = 16384;

int wholeNumber(const QString& text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// A picture from a plain file only (a pipe or a device would hold the
// reader for ever), within the picture budget.
QImage pictureFile(const QString& path) { return readPicture(path).image; }

// Only under the data folder or the temporary folder, in a folder that exists.
bool writablePlace(const QString& path)
{
    // The canonical path resolves links and ".." before the comparison, and it is empty when the
    // folder does not exist.
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    for (const QString& root : {dataFolder(), QDir::tempPath()}) {
        const QString allowed = QFileInfo(root).canonicalFilePath();
        // The added slash keeps a folder such as "/tmp2" from passing as a child of "/tmp".
        if (!allowed.isEmpty() && (folder == allowed || folder.startsWith(allowed + QLatin1Char('/'))))
            return true;
    }
    return false;
}

// Takes "first|second|limit" and never returns normally: both the measurement and a missing
// picture leave as an ApiError.
void presenterShift(const QStringList& fields)
{
    const QImage first = pictureFile(fields.value(0));
    const QImage second = pictureFile(fields.value(1));
    if (first.isNull() || second.isNull())
        throw ApiError("missing image");
    // Without a third field the limit is 400; one that is unreadable, zero or negative becomes 1.
    const int limit = fields.size() > 2 ? std::max(1, wholeNumber(fields[2], 0)) : 400;
    char text[64];
    std::snprintf(text, sizeof text, "shift=%f", verticalShift(first, second, limit));
    throw ApiError(text);
}

// The fields are the output file, the crop as "x,y,w,h", the tile width, the number of columns and
// the picture paths. Commas separate the paths, so a path cannot contain one.
void presenterSheet(const QStringList& fields)
{
    if (fields.size() < 5)
        return;
    const QStringList paths = fields[4].split(QLatin1Char(','));
    const QImage firstPicture = pictureFile(paths.value(0));
    // The first picture's full area is the default crop, and the same crop is cut from every
    // picture.
    QRect crop = firstPicture.rect();
    if (const QStringList parts = fields[1].split(QLatin1Char(',')); parts.size() == 4) {
        bool ok = true;
        int v[4] = {};
        for (int i = 0; i < 4; ++i) {
            bool one = false;
            v[i] = parts[i].trimmed().toInt(&one);
            ok = ok && one;
        }
        // The crop counts only when all four numbers parse; a width and height of 0 also keep the
        // full area.
        if (ok && !(v[2] == 0 && v[3] == 0))
            crop = QRect(v[0], v[1], v[2], v[3]);
    }
    const long long tile = std::max(64, wholeNumber(fields[2], 0));
    const long long columns = std::max(1, wholeNumber(fields[3], 0));
    const long long count = paths.size();
    // Tiles keep the crop's proportions: a 1920 × 1080 crop at tile width 320 is 180 high. An
    // unreadable first picture without a given crop makes this 0, and max avoids dividing by zero.
    const long long pictureHeight = tile * crop.height() / std::max(1, crop.width());
    // Rounds up, so 7 pictures in 3 columns take 3 rows.
    const long long rows = (count + columns - 1) / columns;
    const long long width = columns * (tile + 8) + 8;
    // Each row adds 26 pixels for the gap and the label. Three rows of 180 give 626.
    const long long height = rows * (pictureHeight + 26) + 8;
    // Tested in 64 bits before the casts to int and before the sheet is allocated. A crop with a
    // negative height ends here too.
    if (pictureHeight < 0 || width > kMaxSheetSide || height > kMaxSheetSide || !writablePlace(fields[0]))
        return;  // too large to be a sheet, or not a place the checks write to
    QImage sheet(int(width), int(height), QImage::Format_RGB32);
    sheet.fill(QColor(0x3A, 0x3D, 0x42));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font;
    font.setPixelSize(13);
    painter.setFont(font);
    for (long long i = 0; i < count; ++i) {
        const int x = int((i % columns) * (tile + 8) + 8);
        const int y0 = int((i / columns) * (pictureHeight + 26));
        painter.setPen(Qt::white);
        painter.drawText(QRect(x, y0 + 8, int(tile), 18), Qt::AlignLeft | Qt::AlignVCenter,
                         QFileInfo(paths[int(i)]).completeBaseName());
        const QImage picture = pictureFile(paths[int(i)]);
        // An unreadable picture leaves its tile empty under its label, and the others keep their
        // places.
        if (!picture.isNull())
            painter.drawImage(QRect(x, y0 + 28, int(tile), int(pictureHeight)), picture, crop);
    }
    painter.end();
    sheet.save(fields[0]);  // a failed save is no failure of the call
}

}  // namespace

// Slides one grey picture over the other, takes the whole shift with the smallest mean difference,
// then refines it to a fraction from the two neighbouring costs.
double verticalShift(const QImage& first, const QImage& second, int maxShift)
{
    const QImage a = first.convertToFormat(QImage::Format_Grayscale8);
    const QImage b = second.convertToFormat(QImage::Format_Grayscale8);
    const int h = std::min(a.height(), b.height());
    const int w = std::min(a.width(), b.width());
    // Only the middle two thirds of the height and the middle half of the width count: in 1920 ×
    // 1080, rows 180 to 899 and columns 480 to 1439.
    const int top = h / 6;
    const int bottom = 5 * h / 6;
    const int left = w / 4;
    const int right = 3 * w / 4;
    const auto cost = [&](int d) {
        double sum = 0;
        long long pairs = 0;
        // Row r of the second picture meets row r + d of the first, so a positive d means upward
        // movement. Stopping d rows early keeps r + d inside the band.
        for (int r = top; r < bottom - d; ++r) {
            const uchar* rowA = a.constScanLine(r + d);
            const uchar* rowB = b.constScanLine(r);
            for (int c = left; c < right; c += 2) {
                sum += std::abs(int(rowA[c]) - int(rowB[c]));
                ++pairs;
            }
        }
        // A mean, because larger shifts compare fewer rows and a plain sum would favour them.
        return pairs ? sum / double(pairs) : kNoPixels;
    };
    const int m = std::max(1, maxShift);
    // Past the compared rows every shift compares nothing: the search ends there.
    const int searched = std::min(m, std::max(0, bottom - top));
    int best = 0;
    // Starting at 0 with a strict comparison lets the smallest shift win a tie, so two identical
    // pictures give 0.
    double bestCost = cost(0);
    for (int d = 1; d <= searched; ++d)
        if (const double c = cost(d); c < bestCost) {
            best = d;
            bestCost = c;
        }
    double offset = 0;
    // The refinement needs a cost on both sides, so a best shift of 0 or of the limit itself stays
    // whole.
    if (best > 0 && best < m) {
        const double u = cost(best - 1);
        const double v = bestCost;
        const double x = cost(best + 1);
        // The lowest point of the parabola through three costs: 6, 2 and 4 around a best shift of
        // 10 give a curve of 6 and an offset of 1/6, so about 10.17. A nearly flat curve is left
        // out, as it would divide by almost nothing.
        const double curve = u - 2 * v + x;
        if (curve > 1e-9)
            offset = (u - x) * 0.5 / curve;
    }
    return best + offset;
}

// The shift always leaves by exception, so true is reached only after a sheet call, even one that
// wrote no file.
bool presenterDiagnostics(const std::string& name, const FunctionCall& call)
{
    const QStringList fields = QString::fromStdString(call.param("Value")).split(QLatin1Char('|'));
    if (name == "__PresenterShift")
        presenterShift(fields);
    else if (name == "__PresenterSheet")
        presenterSheet(fields);
    else
        return false;
    return true;
}

std::vector<FunctionRegistration> presenterDiagnosticRegistrations()
{
    std::vector<FunctionRegistration> list;
    for (const char* name : {"__PresenterShift", "__PresenterSheet"})
        list.push_back({.name = name,
                        .params = {FunctionParam::Value},
                        .run =
                            [name = std::string(name)](FunctionContext& c) {
                                // The pictures are read and measured beside the GUI thread.
                                answerBeside([name, call = c.call] {
                                    // The lambda holds its own copies of the name and the call, so
                                    // the work does not depend on the context c still being there.
                                    presenterDiagnostics(name, call);
                                    return std::string();
                                });
                            },
                        .role = FunctionRole::Hidden,
                        .reach = FunctionReach::LocalOnly});
    return list;
}

}  // namespace kvn::presenter

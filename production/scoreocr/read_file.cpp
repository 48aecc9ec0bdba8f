// "__ScoreOCRReadFile": one region read on a picture file, for tests and
// tuning. The caller names the output picture, so it is written only below
// the data folder's "ocr" folder.
#include "production/scoreocr/ocr_readers.h"
#include "production/scoreocr/picture_variants.h"
#include "production/scoreocr/read_texts.h"
#include "production/scoreocr/region_reading.h"
#include "production/scoreocr/scoreocr.h"
#include "sources/picture_reader.h"
#include "model/json.h"

#include <QDir>
#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace kvn::ocr {

namespace {

// Answers one file-read request: the value string is cut into its parts, the region JSON is laid
// over the default region, and any output path is checked before the picture file is opened. The
// picture then takes the same road as a live one, through readRegionOn, and the outcome becomes a
// compact JSON object. A refused output path gives that same JSON shape with only the error filled
// in, so a caller parses one format. The picture that gave the text is saved only when an output
// was named and a picture came back.
struct ReadFileParts {
    std::string picture;
    std::optional<std::string> region;
    std::optional<std::string> output;
};

// Cuts at the first two bars only. "a.png|{}|t/b.png" has bars at 5 and 8, so the region is the
// two characters from 6 and the rest is the output; further bars stay in the output.
ReadFileParts splitValue(const std::string& value)
{
    ReadFileParts parts;
    const std::size_t first = value.find('|');
    parts.picture = value.substr(0, first);
    // Missing parts stay nullopt, which differs from present but empty: "a.png||" does name an
    // output, an empty one, and outputPath refuses it.
    if (first == std::string::npos)
        return parts;
    const std::size_t second = value.find('|', first + 1);
    parts.region = value.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (second != std::string::npos)
        parts.output = value.substr(second + 1);
    return parts;
}

// The output file below `folder`, or empty with `error` set.
QString outputPath(const std::string& given, const QString& folder, std::string& error)
{
    const QString path = QString::fromStdString(given);
    // Native separators are turned first, so on Windows a ".." between backslashes is found as a
    // segment too. Whole segments are compared, so a name such as "a..b" passes.
    const QStringList segments = QDir::fromNativeSeparators(path).split(QLatin1Char('/'));
    if (path.isEmpty() || QDir::isAbsolutePath(path) || segments.contains(QStringLiteral(".."))) {
        error = "The output picture must be a relative path inside the data folder's \"ocr\" folder";
        return {};
    }
    const QDir root(folder);
    const QString file = QDir::cleanPath(root.filePath(path));
    const QString parent = QFileInfo(file).absolutePath();
    QDir().mkpath(parent);
    // A link inside the folder must not lead out of it.
    const QString canonicalRoot = QFileInfo(root.absolutePath()).canonicalFilePath();
    // canonicalFilePath resolves links and gives an empty string for a path that does not exist,
    // so this needs the mkpath above. If the folder could not be made, the empty result fails both
    // comparisons below and the path is refused.
    const QString canonicalParent = QFileInfo(parent).canonicalFilePath();
    // The slash after the root matters: without it a sibling "ocr2" would pass as a child of
    // "ocr".
    if (canonicalRoot.isEmpty() ||
        (canonicalParent != canonicalRoot && !canonicalParent.startsWith(canonicalRoot + QLatin1Char('/')))) {
        error = "The output picture must be a relative path inside the data folder's \"ocr\" folder";
        return {};
    }
    return file;
}

// A blank region counts as accepted without a text check, because plausible refuses empty text. An
// error rules out acceptance even when some text was read.
std::string resultJson(const RegionReading& reading, const OcrRegion& region)
{
    const bool accepted = reading.error.empty() && (reading.blank || plausible(region, reading.raw));
    return Json{
        {"text", reading.raw},           {"confidence", reading.confidence}, {"error", reading.error},
        {"threshold", reading.threshold}, {"blank", reading.blank},          {"light", reading.lightText},
        {"accepted", accepted},
    }
        .dump();
}

}  // namespace

std::string readFileResult(const std::string& value, const std::string& outputFolder)
{
    const ReadFileParts parts = splitValue(value);
    OcrRegion region;
    if (parts.region) {
        const Json parsed = tryParseJson(*parts.region);
        // JSON that is not an object leaves the default region in place instead of failing.
        if (parsed.is_object())
            region = regionFromJson(parsed);
    }
    QString output;
    if (parts.output) {
        std::string error;
        output = outputPath(*parts.output, QString::fromStdString(outputFolder), error);
        if (output.isEmpty()) {
            RegionReading refused;
            refused.error = error;
            return resultJson(refused, region);
        }
    }
    // A plain file only (a pipe or a device would hold the reader for
    // ever), within the picture budget.
    const QImage picture = readPicture(QString::fromStdString(parts.picture)).image;
    // A null picture is passed on as it is, so the answer carries readRegionOn's "No picture"
    // error.
    const RegionReading reading =
        readRegionOn(picture.isNull() ? picture : picture.convertToFormat(QImage::Format_RGB32), region);
    if (!output.isEmpty() && !reading.picture.isNull()) {
        reading.picture.save(output);
        if (region.kind != "Digits") {
            // 0.25 is the first spacing that readRegion tries on a number. The suffix is added to
            // the whole name, so "a.png" gets "a.png.spaced.png" beside it.
            const QImage spaced = spaceCharacters(reading.picture, 0.25);
            if (!spaced.isNull())
                spaced.save(output + QStringLiteral(".spaced.png"));
        }
    }
    return resultJson(reading, region);
}

}  // namespace kvn::ocr

/*
 * Turns a title layer into clipboard data and clipboard data back into layers, then places those
 * in a document. A paste runs in two stages: the clipboard is first read into free-standing layers
 * without touching the document, and these are then named, shifted and inserted. Layers are plain
 * JSON throughout, and missing fields are read through defaults.
 */
#include "titles/designer/title_clipboard.h"

#include "titles/designer/title_document.h"
#include "model/json.h"
#include "sources/picture_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>

namespace kvn::titles {

const char* const kTitleLayersMime = "application/x-kavren-title-layers";

namespace {

constexpr std::array<const char*, 9> kPictureSuffixes{"png", "jpg", "jpeg", "gif", "bmp", "webp", "tif", "tiff", "svg"};
constexpr int kMostOffsetSteps = 100;

bool isPictureFile(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
    for (const char* s : kPictureSuffixes)
        if (suffix == QLatin1String(s))
            return true;
    return false;
}

Json pictureLayer(const QString& file, const Json& document)
{
    Json layer = makeLayer("image", document);
    layer["src"] = file.toStdString();
    layer["name"] = QFileInfo(file).completeBaseName().toStdString();
    // Its header only, by the one reader of pictures (a plain file only: a
    // pipe would hold the designer's window).
    const QSize size = readPictureSize(file);
    if (size.width() > 0 && size.height() > 0) {
        const double k = std::min(400.0 / size.height(), 400.0 / size.width());
        layer["w"] = std::round(size.width() * k);
        layer["h"] = std::round(size.height() * k);
    }
    return layer;
}

// The exact comparison of doubles is enough here, because a pasted copy carries the very numbers
// of its source.
bool sameSpotTaken(const Json& layers, const Json& layer)
{
    const std::string type = stringOr(layer, "type", "text");
    const double x = numberOr(layer, "x", 0), y = numberOr(layer, "y", 0);
    for (const Json& other : layers)
        if (stringOr(other, "type", "text") == type && numberOr(other, "x", 0) == x && numberOr(other, "y", 0) == y)
            return true;
    return false;
}

}  // namespace

QMimeData* layerClipboardData(const Json& layer, const QString& baseDir)
{
    Json copy = layer;
    const QString src = QString::fromStdString(stringOr(copy, "src", ""));
    // Without a base directory there is nothing to resolve against, so the relative path stays as
    // it is.
    if (!src.isEmpty() && QFileInfo(src).isRelative() && !baseDir.isEmpty())
        copy["src"] = QDir(baseDir).absoluteFilePath(src).toStdString();
    auto* data = new QMimeData;
    data->setData(kTitleLayersMime, QByteArray::fromStdString(Json::array({copy}).dump()));
    const std::string text = stringOr(copy, "text", "");
    if (!text.empty())
        data->setText(QString::fromStdString(text));
    return data;
}

// Each source is tried only while the earlier ones gave nothing, so a layer's own text or a
// picture's address is not pasted a second time.
std::vector<Json> layersFromClipboard(const QMimeData* data, const Json& document)
{
    std::vector<Json> out;
    if (!data)
        return out;
    if (data->hasFormat(kTitleLayersMime)) {
        // The parser gets a view into these bytes, so they need a named variable that outlives the
        // call.
        const QByteArray bytes = data->data(kTitleLayersMime);
        const Json parsed = tryParseJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        if (parsed.is_array())
            for (const Json& layer : parsed)
                if (layer.is_object() && layer.contains("type"))
                    out.push_back(layer);
    }
    if (out.empty() && data->hasUrls())
        for (const QUrl& url : data->urls())
            if (isPictureFile(url))
                out.push_back(pictureLayer(url.toLocalFile(), document));
    if (out.empty() && data->hasText()) {
        const QString text = data->text().trimmed();
        if (!text.isEmpty()) {
            Json layer = makeLayer("text", document);
            layer["text"] = text.toStdString();
            out.push_back(std::move(layer));
        }
    }
    return out;
}

int insertPastedLayers(Json& document, std::vector<Json> layers, int at)
{
    Json& stack = document["layers"];
    if (!stack.is_array())
        stack = Json::array();
    at = std::clamp(at, 0, int(stack.size()));
    int last = -1;
    // Each layer goes in before the next is named and placed, so pasted layers also avoid each
    // other. With at = 1 and two layers they land at 1 and 2, the old layer 1 moves to 3, and 2 is
    // returned; no layers give -1.
    for (Json& layer : layers) {
        std::string wanted = stringOr(layer, "name", "");
        if (wanted.empty())
            wanted = layerTypeLabel(stringOr(layer, "type", "text")).toStdString();
        layer["name"] = uniqueLayerName(document, wanted, -1);
        // A copy of a layer at 100,100 lands at 120,120 and the next at 140,140; the step limit
        // bounds the search.
        for (int step = 0; step < kMostOffsetSteps && sameSpotTaken(stack, layer); ++step) {
            layer["x"] = numberOr(layer, "x", 0) + 20.0;
            layer["y"] = numberOr(layer, "y", 0) + 20.0;
        }
        stack.insert(stack.begin() + at, std::move(layer));
        last = at++;
    }
    return last;
}

}  // namespace kvn::titles

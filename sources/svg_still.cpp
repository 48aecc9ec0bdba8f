#include "sources/svg_still.h"

#include "model/xml_reader.h"
#include "platform/gzip.h"
#include "sources/picture_budget.h"
#include "sources/picture_reader.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kvn {

namespace {

// A drawing call counts at least this many pixels, whatever it covers.
constexpr double kLeastCallPixels = 16;
// A small picture may still paint this many pixels in all.
constexpr double kLeastPaintedPixels = double(1 << 20);

std::string megabytes(std::int64_t bytes) { return std::to_string(std::llround(double(bytes) / double(1 << 20))) + " MB"; }

// A picture an <image> element holds: its bytes, from a "data:" address;
// none for any other address (a file, the web).
std::optional<QByteArray> heldPicture(QStringView address)
{
    if (!address.startsWith(u"data:", Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype comma = address.indexOf(u',');
    if (comma < 0)
        return QByteArray();
    const QStringView head = address.sliced(0, comma);
    const QByteArray body = address.sliced(comma + 1).toLatin1();
    return head.endsWith(u";base64", Qt::CaseInsensitive) ? QByteArray::fromBase64(body)
                                                           : QByteArray::fromPercentEncoding(body);
}

// Reads the document as the one XML reader does: counts its elements and
// judges the pictures its <image> elements hold; it takes nothing more
// once it has a reason to refuse the document.
class DocumentBounds final : public XmlTreeBuilder {
public:
    void startElement(const XmlElementView& element) override
    {
        if (++elements_ > kMostSvgElements)
            past = "the SVG has more than " + std::to_string(kMostSvgElements) + " elements";
        else if (element.name == u"image")
            judgePicture(element);
    }
    void endElement(bool) override {}
    void characters(QStringView) override {}
    bool finished() const override { return !past.empty(); }

    std::string past;

private:
    void judgePicture(const XmlElementView& element)
    {
        for (const XmlAttributeView& attribute : element.attributes) {
            if (attribute.name != u"href")
                continue;
            const std::optional<QByteArray> picture = heldPicture(attribute.value.trimmed());
            if (!picture) {
                past = "the SVG names a picture outside it";
                return;
            }
            const PictureWeight weight = weighPictureData(*picture);
            held_ += weight.bytes;
            if (!weight.refusal.empty())
                past = "a picture in the SVG: " + weight.refusal;
            else if (weight.svg)
                past = "the SVG holds an SVG";
            else if (held_ > kPictureBudgetBytes)
                past = "the pictures in the SVG take " + megabytes(held_) + " decoded; Kavren decodes at most " +
                       megabytes(kPictureBudgetBytes) + " of a picture";
        }
    }

    int elements_ = 0;
    std::int64_t held_ = 0;
};

// Why the document is refused before Qt's reader sees it: empty when it may
// be read; none when it is no document the XML reader reads whole.
std::optional<std::string> pastDocumentBounds(const QByteArray& document)
{
    if (document.size() > kMostSvgBytes)
        return "the SVG is larger than " + megabytes(kMostSvgBytes);
    DocumentBounds bounds;
    const XmlReadResult read = readXml(document, bounds);
    if (!bounds.past.empty())
        return bounds.past;
    if (read.end == XmlEnd::Refused || read.end == XmlEnd::TooDeep)
        return "the SVG: " + read.error;
    if (read.end != XmlEnd::Complete)
        return std::nullopt;
    return std::string();
}

// Hands every drawing call on to a painter of the picture, and counts the
// pixels each covers (its bounds on the picture, a stroke by its length);
// once they pass what the drawing may paint, the calls after are dropped.
// Qt's painter gives this engine every call whole (all features).
class CountedEngine final : public QPaintEngine {
public:
    CountedEngine(QPainter& out, QRectF area, double most)
        : QPaintEngine(QPaintEngine::AllFeatures), out_(out), area_(area), left_(most)
    {
    }

    bool spent() const { return left_ < 0; }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        const DirtyFlags dirty = state.state();
        // The transform first: a clip is given in the coordinates it was set in.
        if (dirty & DirtyTransform)
            out_.setTransform(transform_ = state.transform());
        if (dirty & DirtyPen)
            out_.setPen(state.pen());
        if (dirty & DirtyBrush)
            out_.setBrush(state.brush());
        if (dirty & DirtyBrushOrigin)
            out_.setBrushOrigin(state.brushOrigin());
        if (dirty & DirtyBackground)
            out_.setBackground(state.backgroundBrush());
        if (dirty & DirtyBackgroundMode)
            out_.setBackgroundMode(state.backgroundMode());
        if (dirty & DirtyFont)
            out_.setFont(state.font());
        if (dirty & DirtyHints) {
            out_.setRenderHints(out_.renderHints(), false);
            out_.setRenderHints(state.renderHints(), true);
        }
        if (dirty & DirtyCompositionMode)
            out_.setCompositionMode(state.compositionMode());
        if (dirty & DirtyOpacity)
            out_.setOpacity(state.opacity());
        if (dirty & DirtyClipRegion)
            out_.setClipRegion(state.clipRegion(), state.clipOperation());
        if (dirty & DirtyClipPath)
            out_.setClipPath(state.clipPath(), state.clipOperation());
        if (dirty & DirtyClipEnabled)
            out_.setClipping(state.isClipEnabled());
    }

    void drawPath(const QPainterPath& path) override
    {
        if (spend(shapePixels(path.boundingRect(), path.length(), out_.brush().style() != Qt::NoBrush)))
            out_.drawPath(path);
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        const QPolygonF polygon(QList<QPointF>(points, points + count));
        double length = 0;
        for (int i = 1; i < count; ++i)
            length += std::hypot(points[i].x() - points[i - 1].x(), points[i].y() - points[i - 1].y());
        const bool filled = mode != PolylineMode && out_.brush().style() != Qt::NoBrush;
        if (!spend(shapePixels(polygon.boundingRect(), length, filled)))
            return;
        if (mode == PolylineMode)
            out_.drawPolyline(polygon);
        else
            out_.drawPolygon(polygon, mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    }

    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& source) override
    {
        if (spend(covered(r)))
            out_.drawPixmap(r, pixmap, source);
    }

    void drawImage(const QRectF& r, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override
    {
        if (spend(covered(r)))
            out_.drawImage(r, image, source, flags);
    }

    void drawTiledPixmap(const QRectF& r, const QPixmap& pixmap, const QPointF& offset) override
    {
        if (spend(covered(r)))
            out_.drawTiledPixmap(r, pixmap, offset);
    }

    void drawTextItem(const QPointF& at, const QTextItem& item) override
    {
        const QRectF bounds(at.x(), at.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        if (spend(covered(bounds)))
            out_.drawTextItem(at, item);
    }

private:
    // What `bounds` covers of the picture, in its pixels.
    double covered(const QRectF& bounds) const
    {
        const QRectF on = transform_.mapRect(bounds).intersected(area_);
        return on.isValid() ? on.width() * on.height() : 0;
    }

    // A shape's fill by its bounds, its stroke by its length and width.
    double shapePixels(const QRectF& bounds, double length, bool filled) const
    {
        double pixels = filled ? covered(bounds) : 0;
        const QPen pen = out_.pen();
        if (pen.style() != Qt::NoPen) {
            const double scale = std::sqrt(std::abs(transform_.determinant()));
            const double width = pen.isCosmetic() || pen.widthF() == 0 ? 1 : pen.widthF() * scale;
            const double half = pen.widthF() / 2;
            pixels += std::min(length * scale * std::max(width, 1.0),
                               covered(bounds.adjusted(-half, -half, half, half)));
        }
        return pixels;
    }

    bool spend(double pixels)
    {
        left_ -= std::max(pixels, kLeastCallPixels);
        return left_ >= 0;
    }

    QPainter& out_;
    const QRectF area_;
    QTransform transform_;
    double left_;
};

// A picture drawn through a CountedEngine.
class CountedDevice final : public QPaintDevice {
public:
    CountedDevice(QImage& picture, QPainter& out, double most)
        : size_(picture.size()), engine_(out, QRectF(QPointF(0, 0), QSizeF(picture.size())), most)
    {
    }
    QPaintEngine* paintEngine() const override { return &engine_; }
    bool spent() const { return engine_.spent(); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        constexpr int kDpi = 96;  // a QImage's, 3780 dots a metre
        switch (metric) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return int(std::lround(size_.width() * 25.4 / kDpi));
        case PdmHeightMM: return int(std::lround(size_.height() * 25.4 / kDpi));
        case PdmNumColors: return 0;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return kDpi;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize size_;
    mutable CountedEngine engine_;
};

// Draws the document on `picture` through a CountedDevice; false when it
// would paint more than it may.
bool drawnWithin(QSvgRenderer& renderer, QImage& picture)
{
    picture.fill(Qt::transparent);
    QPainter out(&picture);
    const double area = double(picture.width()) * picture.height();
    CountedDevice counted(picture, out, kMostSvgCoats * std::max(area, kLeastPaintedPixels));
    QPainter drawing(&counted);
    renderer.render(&drawing);
    drawing.end();
    return !counted.spent();
}

}  // namespace

namespace {

// The document inflated, judged and loaded into `renderer`: empty when it
// loaded, the refusal when it is past a bound, none when it is no document.
std::optional<std::string> loaded(const QByteArray& bytes, QSvgRenderer& renderer)
{
    QByteArray document = bytes;
    if (looksGzipped(bytes)) {
        Inflated inflated = gunzip(bytes, kMostSvgBytes);
        if (inflated.pastMost)
            return "the SVG inflates past " + megabytes(kMostSvgBytes);
        document = std::move(inflated.bytes);
    }
    if (document.isEmpty())
        return std::nullopt;
    std::optional<std::string> past = pastDocumentBounds(document);
    // Only a document the XML reader read whole: Qt's reader inflates what
    // is compressed again.
    if (past && past->empty() && !renderer.load(document))
        return std::nullopt;
    return past;
}

}  // namespace

QImage readSvgStill(const QByteArray& bytes, QSize fit, std::int64_t budget, std::string* refusal)
{
    QSvgRenderer renderer;
    std::optional<std::string> past = loaded(bytes, renderer);
    QSize size;
    if (past && past->empty()) {
        size = renderer.defaultSize();
        if (fit.isValid() && !fit.isEmpty())
            size = size.isEmpty() ? fit : size.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        past = pastPictureBudget(size.width(), size.height(), 1, budget);
    }
    QImage picture;
    if (past && past->empty() && !size.isEmpty())
        picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (!picture.isNull() && !drawnWithin(renderer, picture)) {
        past = "the SVG draws more than " + std::to_string(kMostSvgCoats) + " times its area";
        picture = QImage();
    }
    if (refusal)
        *refusal = past.value_or(std::string());
    return picture;
}

QSize readSvgSize(const QByteArray& bytes)
{
    QSvgRenderer renderer;
    const std::optional<std::string> past = loaded(bytes, renderer);
    return past && past->empty() ? renderer.defaultSize() : QSize();
}

}  // namespace kvn

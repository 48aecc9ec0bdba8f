/*
 * Gets a widget's finished image without painting it again, and copies such images into a shared
 * block on a worker. drawnPicture renders the widget to a device whose engine records a single
 * full-size image and gives up on anything else. SlotWriter runs one copy at a time and keeps only
 * the newest picture waiting. Its state is touched on its own thread alone, as the worker reports
 * back through a queued call.
 */
#include "sources/browser/page_host/drawn_picture.h"

#include "platform/shared_block.h"
#include "sources/browser/page_wire.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QThreadPool>
#include <QWidget>

namespace kvn {

namespace {

// Keeps the one image drawn over the whole device, as it was handed over;
// anything else drawn spoils it.
class KeepingEngine final : public QPaintEngine {
public:
    // Claiming every feature makes QPainter pass drawing on as it was asked for, where it would
    // otherwise emulate what the engine lacks.
    explicit KeepingEngine(QSize size) : QPaintEngine(AllFeatures), size_(size) {}
    QImage kept() const { return spoiled_ ? QImage() : image_; }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    // A transform, a clip short of the whole or an opacity would change the image.
    void updateState(const QPaintEngineState& state) override
    {
        // Only what changed is checked, and spoiled_ is never reset, so a state that is put back
        // before anything is drawn still spoils the result.
        const QPaintEngine::DirtyFlags dirty = state.state();
        const QRect whole(QPoint(0, 0), size_);
        if (dirty & DirtyTransform)
            spoiled_ |= !state.transform().isIdentity();
        if (dirty & DirtyOpacity)
            spoiled_ |= state.opacity() < 1.0;
        // What the clip leaves out of the whole must be empty. A clip larger than the widget
        // passes; one of 100 by 99 on a widget of 100 by 100 leaves a row out and spoils it.
        if (dirty & DirtyClipRegion)
            spoiled_ |= !(QRegion(whole) - state.clipRegion()).isEmpty();
        if (dirty & DirtyClipPath)
            spoiled_ |= !state.clipPath().contains(QRectF(whole));
        // Over an empty device SourceOver gives the same pixels as Source, so both leave the image
        // as it is.
        if (dirty & DirtyCompositionMode)
            spoiled_ |= state.compositionMode() != QPainter::CompositionMode_SourceOver &&
                        state.compositionMode() != QPainter::CompositionMode_Source;
    }
    void drawImage(const QRectF& target, const QImage& image, const QRectF& source, Qt::ImageConversionFlags) override
    {
        const QRectF whole(QPointF(0, 0), QSizeF(size_));
        // The image must fit pixel for pixel: one of 1600 by 1200 drawn into a widget of 800 by
        // 600 spoils it, and so does a second image. Keeping it shares the pixels.
        if (image_.isNull() && !spoiled_ && target == whole && source == whole && image.size() == size_ &&
            image.format() == QImage::Format_ARGB32_Premultiplied)
            image_ = image;
        else
            spoiled_ = true;
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { spoiled_ = true; }
    // Lines and ellipses end up here or in drawPath, as the base class turns them into polygons or
    // paths.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { spoiled_ = true; }
    void drawRects(const QRectF*, int) override { spoiled_ = true; }
    void drawPath(const QPainterPath&) override { spoiled_ = true; }
    void drawTextItem(const QPointF&, const QTextItem&) override { spoiled_ = true; }

private:
    const QSize size_;
    QImage image_;
    bool spoiled_ = false;
};

class KeepingDevice final : public QPaintDevice {
public:
    explicit KeepingDevice(QSize size) : engine_(size), size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    QImage kept() const { return engine_.kept(); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
        case PdmDevicePixelRatioScaled:
            // The scaled metric is the ratio times this factor, so both cases report a ratio of 1.
            return metric == PdmDevicePixelRatio ? 1 : int(devicePixelRatioFScale());
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    // Mutable because paintEngine is const but has to return an engine that can be drawn with.
    mutable KeepingEngine engine_;
    const QSize size_;
};

// Where pictures are copied into their slots.
QThreadPool& copyPool()
{
    static QThreadPool pool;
    static const bool sized = [] {
        pool.setMaxThreadCount(2);
        return true;
    }();
    (void)sized;
    return pool;
}

}  // namespace

QImage drawnPicture(QWidget* widget)
{
    if (!widget || widget->size().isEmpty())
        return {};
    // Empty render flags leave out the window background and the child widgets; a background fill
    // would reach the engine as a further drawing and spoil the image.
    KeepingDevice device(widget->size());
    widget->render(&device, QPoint(), QRegion(), QWidget::RenderFlags());
    return device.kept();
}

SlotWriter::SlotWriter(std::function<void(std::uint64_t)> written) : written_(std::move(written)) {}

// A picture replaced while waiting is neither written nor reported. If 6 and 7 arrive while 5 is
// being copied, only 5 and 7 reach written_.
void SlotWriter::write(std::shared_ptr<SharedBlock> block, int width, int height, QImage picture,
                       std::uint64_t sequence)
{
    Picture next{std::move(block), width, height, std::move(picture), sequence};
    if (copying_) {
        waiting_ = std::make_unique<Picture>(std::move(next));
        return;
    }
    start(std::move(next));
}

void SlotWriter::start(Picture picture)
{
    copying_ = true;
    // The job holds its own shares of the block and the image, so both last until the copy ends,
    // even if the page has moved on to a new block.
    copyPool().start([self = QPointer<SlotWriter>(this), picture = std::move(picture)] {
        pagewire::writePicture(*picture.block, picture.width, picture.height, picture.image, picture.sequence);
        const std::uint64_t sequence = picture.sequence;
        QMetaObject::invokeMethod(
            self.data(), [self, sequence] { if (self) self->copied(sequence); }, Qt::QueuedConnection);
    });
}

void SlotWriter::copied(std::uint64_t sequence)
{
    copying_ = false;
    // The waiting picture starts before written_ is called. If the callback calls write, it then
    // finds copying_ set and queues, where the other order could run two copies at once.
    if (waiting_) {
        Picture next = std::move(*waiting_);
        waiting_.reset();
        start(std::move(next));
    }
    if (written_)
        written_(sequence);
}

}  // namespace kvn

#include "sources/picture_reader.h"

#include "model/bounded_file.h"
#include "sources/ffmpeg_still.h"
#include "sources/heif_still.h"
#include "sources/jpeg_scans.h"
#include "sources/picture_budget.h"
#include "sources/svg_still.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <mutex>

namespace kvn {

namespace {

// Files no larger than a picture's budget are read beside Qt: their
// readers take a file's picture whole (FFmpeg's image2 as one packet).
constexpr std::int64_t kMostBesideBytes = kPictureBudgetBytes;
constexpr int kMostSide = 16384;  // libheif's, as a texture's

// Qt's readers refuse a picture past the budget that no header sized as
// they allocate it: their limit is one for the whole program (and for the
// pictures Qt's readers decode for others), set once, never to a caller's
// smaller budget, which the size read is judged against instead.
void holdQtReadersToBudget()
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(int(kPictureBudgetBytes >> 20)); });
}

bool readsSvg(QImageReader& reader)
{
    const QByteArray format = reader.format();
    return format == "svg" || format == "svgz";
}

// Why the JPEG `device` holds from its start may not be decoded; empty for
// any other picture. The device is back at its start.
std::string pastJpeg(QIODevice& device)
{
    if (!device.peek(2).startsWith("\xFF\xD8"))
        return {};
    const JpegLayout layout = readJpegLayout(device);
    device.seek(0);
    return pastJpegBounds(layout);
}

// Sets the reader to decode within the budget, no larger than `fit` when
// given; why not when the size it reads in the header is past the budget.
// Qt's allocation limit refuses the pictures whose size no header gave.
std::string withinBudget(QImageReader& reader, QSize fit, std::int64_t budget)
{
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid())
        return {};
    if (std::string past = pastPictureBudget(size.width(), size.height(), 1, budget); !past.empty())
        return past;
    if (fit.isValid() && (size.width() > fit.width() || size.height() > fit.height()))
        reader.setScaledSize(size.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return {};
}

QImage fitted(QImage image, QSize fit)
{
    if (image.isNull() || !fit.isValid() || (image.width() <= fit.width() && image.height() <= fit.height()))
        return image;
    return image.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// A file, or bytes in memory, opened for its pictures.
struct PictureSource {
    QString path;  // empty for bytes in memory
    QFile file;
    QBuffer buffer;
    QIODevice* device = nullptr;
    QByteArray format;                     // the name's suffix
    std::unique_ptr<QImageReader> reader;  // Qt's, when it reads the pictures
    QImage first;                          // read at the open, until next gives it
    int firstDelayMs = 0;
    bool firstWaiting = false;
    QSize size;
    int count = 1;

    bool openFile(const QString& name)
    {
        path = name;
        format = QFileInfo(path).suffix().toLower().toLatin1();
        if (path.isEmpty() || !openPlainFile(file, path))
            return false;
        device = &file;
        return true;
    }

    bool openBytes(const QByteArray& bytes)
    {
        buffer.setData(bytes);
        if (!buffer.open(QIODevice::ReadOnly))
            return false;
        device = &buffer;
        return true;
    }

    // By content, as Qt reads a named file; by the name's suffix when no
    // reader knows the content (TGA has no header of its own).
    void startReader()
    {
        holdQtReadersToBudget();
        device->seek(0);
        reader = std::make_unique<QImageReader>(device);
        if (reader->canRead() || format.isEmpty())
            return;
        device->seek(0);
        reader = std::make_unique<QImageReader>(device, format);
    }

    // The first picture through Qt's readers, the SVG reader or beside
    // them; false when there is none (with `refusal` when it is past a bound).
    bool readFirst(QSize fit, std::int64_t budget, std::string* refusal)
    {
        std::string past = pastJpeg(*device);
        if (past.empty()) {
            startReader();
            if (readsSvg(*reader)) {
                reader.reset();  // a still: its one picture is given once
                first = readSvg(fit, budget, &past);
            } else if (past = withinBudget(*reader, fit, budget); past.empty()) {
                readByQt(fit, budget, &past);
            }
        }
        if (refusal)
            *refusal = std::move(past);
        firstWaiting = !first.isNull();
        size = first.size();
        return firstWaiting;
    }

    void readByQt(QSize fit, std::int64_t budget, std::string* refusal)
    {
        first = reader->read();
        if (first.isNull()) {
            // A file Qt's readers do not know (HEIC, run-length TGA, ...).
            reader.reset();
            if (!path.isEmpty())
                first = fitted(readBesideQt(budget, refusal), fit);
            return;
        }
        // A header may name less than its picture (an icon's entry): the
        // picture read is judged too, against a caller's smaller budget.
        if (std::string past = pastPictureBudget(first.width(), first.height(), 1, budget); !past.empty()) {
            *refusal = std::move(past);
            first = QImage();
            return;
        }
        firstDelayMs = reader->nextImageDelay();
        count = reader->supportsAnimation() ? std::max(reader->imageCount(), 1) : 1;
    }

    QImage readSvg(QSize fit, std::int64_t budget, std::string* refusal)
    {
        device->seek(0);
        // One byte past what a document may be: the SVG reader refuses it.
        return readSvgStill(device->read(kMostSvgBytes + 1), fit, budget, refusal);
    }

    QImage readBesideQt(std::int64_t budget, std::string* refusal)
    {
        if (file.size() > kMostBesideBytes)
            return {};
        std::string past;
        QImage still = readHeifStill(file.handle(), kMostSide, &past);
        if (still.isNull() && past.empty())
            still = readFfmpegStill(file.handle(), path, &past);
        // Held to a smaller budget, the picture read is judged again.
        if (!still.isNull() && past.empty())
            past = pastPictureBudget(still.width(), still.height(), 1, budget);
        if (!past.empty())
            still = QImage();
        if (refusal && still.isNull())
            *refusal = std::move(past);
        return still;
    }
};

}  // namespace

struct PictureFrames::Impl : PictureSource {};

PictureFrames::PictureFrames(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PictureFrames::~PictureFrames() = default;

std::unique_ptr<PictureFrames> PictureFrames::open(const QString& path, std::string* refusal)
{
    auto impl = std::make_unique<Impl>();
    if (!impl->openFile(path) || !impl->readFirst(QSize(), kPictureBudgetBytes, refusal))
        return nullptr;
    return std::unique_ptr<PictureFrames>(new PictureFrames(std::move(impl)));
}

QSize PictureFrames::size() const { return impl_->size; }

int PictureFrames::count() const { return impl_->count; }

QImage PictureFrames::next(int* delayMs)
{
    Impl& d = *impl_;
    int delay = 0;
    QImage image;
    if (d.firstWaiting) {
        d.firstWaiting = false;
        delay = d.firstDelayMs;
        image = std::exchange(d.first, QImage());
    } else if (d.reader) {
        image = d.reader->read();
        delay = d.reader->nextImageDelay();
    }
    if (delayMs)
        *delayMs = delay;
    return image;
}

bool PictureFrames::rewind()
{
    Impl& d = *impl_;
    if (!d.reader)
        return false;  // a still read beside Qt or an SVG: its one picture was given
    d.startReader();
    return withinBudget(*d.reader, QSize(), kPictureBudgetBytes).empty();
}

PictureRead readPicture(const QString& path, QSize fit, std::int64_t budget)
{
    PictureRead read;
    PictureSource source;
    if (source.openFile(path) && source.readFirst(fit, budget, &read.refusal))
        read.image = std::move(source.first);
    return read;
}

PictureRead readPictureData(const QByteArray& bytes, QSize fit)
{
    PictureRead read;
    PictureSource source;
    if (source.openBytes(bytes) && source.readFirst(fit, kPictureBudgetBytes, &read.refusal))
        read.image = std::move(source.first);
    return read;
}

PictureWeight weighPictureData(const QByteArray& bytes)
{
    PictureWeight weight;
    PictureSource source;
    if (!source.openBytes(bytes))
        return weight;
    if (weight.refusal = pastJpeg(*source.device); !weight.refusal.empty())
        return weight;
    source.startReader();
    if (readsSvg(*source.reader)) {
        weight.svg = true;
        return weight;
    }
    const QSize size = source.reader->size();
    if (!size.isValid()) {
        weight.bytes = kPictureBudgetBytes;
        return weight;
    }
    weight.bytes = decodedBytes(size.width(), size.height());
    weight.refusal = pastPictureBudget(size.width(), size.height());
    return weight;
}

QSize readPictureSize(const QString& path)
{
    PictureSource source;
    if (!source.openFile(path) || !pastJpeg(*source.device).empty())
        return {};
    source.startReader();
    if (readsSvg(*source.reader)) {
        source.device->seek(0);
        return readSvgSize(source.device->read(kMostSvgBytes + 1));
    }
    const QSize size = source.reader->size();
    return size.isValid() && pastPictureBudget(size.width(), size.height()).empty() ? size : QSize();
}

QImage readStill(const QString& path)
{
    QImage image = readPicture(path).image;
    if (!image.isNull())
        image.convertTo(QImage::Format_RGBA8888_Premultiplied);  // in place where the depth allows
    return image;
}

}  // namespace kvn

#include "sources/picture_reader.h"

#include "model/bounded_file.h"
#include "sources/ffmpeg_still.h"
#include "sources/heif_still.h"
#include "sources/picture_budget.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace kvn {

namespace {

// Files no larger than a picture's budget are read beside Qt: their
// readers take a file's picture whole (FFmpeg's image2 as one packet).
constexpr std::int64_t kMostBesideBytes = kPictureBudgetBytes;
constexpr int kMostSide = 16384;  // libheif's, as a texture's

// Sets the reader to decode within the budget, no larger than `fit` when
// given; why not when the size it reads in the header is past the budget.
// Qt's allocation limit refuses the pictures whose size no header gave.
std::string withinBudget(QImageReader& reader, QSize fit, std::int64_t budget)
{
    reader.setAutoTransform(true);
    reader.setAllocationLimit(int(std::max<std::int64_t>(std::min(budget, kPictureBudgetBytes) >> 20, 1)));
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

// A file opened for its pictures.
struct PictureFile {
    QString path;
    QFile file;
    QByteArray format;                     // the name's suffix
    std::unique_ptr<QImageReader> reader;  // Qt's, when it reads the file
    QImage first;                          // read at the open, until next gives it
    int firstDelayMs = 0;
    bool firstWaiting = false;
    QSize size;
    int count = 1;

    // By content, as Qt reads a named file; by the name's suffix when no
    // reader knows the content (TGA has no header of its own).
    void startReader()
    {
        file.seek(0);
        reader = std::make_unique<QImageReader>(&file);
        if (reader->canRead() || format.isEmpty())
            return;
        file.seek(0);
        reader = std::make_unique<QImageReader>(&file, format);
    }

    // The first picture through Qt's readers, or beside them; false when
    // there is none (with `refusal` when it is past the budget).
    bool readFirst(QSize fit, std::int64_t budget, std::string* refusal)
    {
        startReader();
        if (std::string past = withinBudget(*reader, fit, budget); !past.empty()) {
            if (refusal)
                *refusal = std::move(past);
            return false;
        }
        first = reader->read();
        if (!first.isNull()) {
            firstDelayMs = reader->nextImageDelay();
            count = reader->supportsAnimation() ? std::max(reader->imageCount(), 1) : 1;
        } else {
            // A file Qt's readers do not know (HEIC, run-length TGA, ...).
            reader.reset();
            first = fitted(readBesideQt(budget, refusal), fit);
        }
        firstWaiting = !first.isNull();
        size = first.size();
        return firstWaiting;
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

    bool open(const QString& name)
    {
        path = name;
        format = QFileInfo(path).suffix().toLower().toLatin1();
        return !path.isEmpty() && openPlainFile(file, path);
    }
};

}  // namespace

struct PictureFrames::Impl : PictureFile {};

PictureFrames::PictureFrames(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PictureFrames::~PictureFrames() = default;

std::unique_ptr<PictureFrames> PictureFrames::open(const QString& path, std::string* refusal)
{
    auto impl = std::make_unique<Impl>();
    if (!impl->open(path) || !impl->readFirst(QSize(), kPictureBudgetBytes, refusal))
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
        return false;  // a still read beside Qt: its one picture was given
    d.startReader();
    return withinBudget(*d.reader, QSize(), kPictureBudgetBytes).empty();
}

PictureRead readPicture(const QString& path, QSize fit, std::int64_t budget)
{
    PictureRead read;
    PictureFile file;
    if (file.open(path) && file.readFirst(fit, budget, &read.refusal))
        read.image = std::move(file.first);
    return read;
}

PictureRead readPictureData(const QByteArray& bytes, QSize fit)
{
    PictureRead read;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return read;
    QImageReader reader(&buffer);
    read.refusal = withinBudget(reader, fit, kPictureBudgetBytes);
    if (read.refusal.empty())
        read.image = reader.read();
    return read;
}

QImage readStill(const QString& path)
{
    QImage image = readPicture(path).image;
    if (!image.isNull())
        image.convertTo(QImage::Format_RGBA8888_Premultiplied);  // in place where the depth allows
    return image;
}

}  // namespace kvn

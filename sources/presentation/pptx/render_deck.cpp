#include "sources/presentation/pptx/render_deck.h"

#include "sources/presentation/pptx/package.h"
#include "sources/presentation/pptx/slide_context.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace kvn::pptx {

namespace {

std::atomic<bool> quitting{false};
std::atomic<int> running{0};

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Counts a render for the quit handler for as long as it runs.
struct ActiveRender {
    ActiveRender() { ++running; }
    ~ActiveRender() { --running; }
};

// A temporary folder removed on every way out that did not put it in place.
struct TemporaryFolder {
    QString path;
    bool kept = false;
    ~TemporaryFolder()
    {
        if (!kept)
            QDir(path).removeRecursively();
    }
};

void connectQuitOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, &onAboutToQuit, Qt::DirectConnection);
    });
}

const char* kNoSlides = "The presentation has no slides to show";

}  // namespace

bool renderQuitting() { return quitting; }

int activeRenders() { return running; }

void onAboutToQuit()
{
    quitting = true;
    for (int i = 0; i < 200 && running > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

QSize slidePictureSize(QSizeF slideSize)
{
    const QSizeF fitted = slideSize.scaled(QSizeF(1920, 1080), Qt::KeepAspectRatio);
    const auto side = [](double v) { return std::max(int(std::lround(v)) & ~1, 2); };
    return QSize(side(fitted.width()), side(fitted.height()));
}

bool renderDeck(const QString& deckPath, const QString& outputFolder, QString* error)
{
    connectQuitOnce();
    if (quitting)
        return false;
    const ActiveRender counted;
    Package package(deckPath);
    const Part* presentation = package.isOpen() ? package.part(QStringLiteral("ppt/presentation.xml")) : nullptr;
    if (!presentation)
        return fail(error, QStringLiteral("This file is not a .pptx presentation"));
    const Node* size = presentation->root.child(QStringLiteral("sldSz"));
    const double cx = size ? size->number(QStringLiteral("cx"), 12192000) : 12192000;
    const double cy = size ? size->number(QStringLiteral("cy"), 6858000) : 6858000;
    if (!(cx > 0) || !(cy > 0))
        return fail(error, QStringLiteral("The presentation has no slide size"));
    const QSize picture = slidePictureSize(QSizeF(cx, cy));

    TemporaryFolder temp{outputFolder + QStringLiteral(".part")};
    QDir(temp.path).removeRecursively();
    if (!QDir().mkpath(temp.path))
        return fail(error, "Cannot write to " + temp.path);
    const Node* list = presentation->root.child(QStringLiteral("sldIdLst"));
    if (!list)
        return fail(error, QString::fromLatin1(kNoSlides));
    int number = 0, written = 0;
    for (const Node& entry : list->children) {
        if (entry.name != QLatin1String("sldId"))
            continue;
        if (quitting)
            return false;
        ++number;
        const auto r = presentation->relationships.find(entry.attribute(QStringLiteral("r:id")));
        const Part* slide = r != presentation->relationships.end() && !r->second.external
                                ? package.part(resolveTarget(*presentation, r->second.target))
                                : nullptr;
        if (!slide || slide->root.attribute(QStringLiteral("show"), QStringLiteral("1")) == QLatin1String("0"))
            continue;
        QImage image(picture, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return fail(error, "Cannot write the slide pictures to " + temp.path);
        {
            QPainter painter(&image);
            SlideContext context(package, *presentation, *slide, number, QSizeF(cx, cy), picture);
            context.renderSlide(painter);
        }
        // A slide painted while the quit began may be partial: nothing goes in place.
        if (quitting)
            return false;
        ++written;
        if (!image.save(QStringLiteral("%1/Slide%2.png").arg(temp.path).arg(written), "PNG", 20))
            return fail(error, "Cannot write the slide pictures to " + temp.path);
    }
    if (written == 0)
        return fail(error, QString::fromLatin1(kNoSlides));
    // The earlier output steps aside first, and comes back when the new one
    // cannot take its place.
    const QString old = outputFolder + QStringLiteral(".old");
    QDir(old).removeRecursively();
    const bool hadOutput = QFileInfo::exists(outputFolder);
    if (hadOutput && !QDir().rename(outputFolder, old))
        return fail(error, "Cannot write to " + outputFolder);
    if (!QDir().rename(temp.path, outputFolder)) {
        if (hadOutput)
            QDir().rename(old, outputFolder);
        return fail(error, "Cannot write to " + outputFolder);
    }
    temp.kept = true;
    QDir(old).removeRecursively();
    return true;
}

}  // namespace kvn::pptx

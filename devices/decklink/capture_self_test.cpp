/*
 * Asks the compositor for two small captures in different formats, polling from a timer until both
 * have arrived or the tries run out, then compares them with a separately read Output picture. The
 * state of a run lives in a shared Polls object that the timer's steps and the final read callback
 * hold together. The reply is answered once, either with the first difference found or with
 * success.
 */
#include "devices/decklink/capture_self_test.h"

#include "model/later_reply.h"
#include "render/compositor.h"
#include "render/picture_later.h"
#include "render/view_kind.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdlib>

namespace kvn::decklink {

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 36;
constexpr int kPollMs = 20;
// With the first poll made at once, 100 polls 20 ms apart span just under two seconds.
constexpr int kPolls = 100;
constexpr const char* kNoFrame = "captureNow returned no frame";

// Shared by pointer, since the timer's copy of the step and the direct first call must see the
// same flags and count.
struct Polls {
    std::vector<std::uint8_t> rgba, uyvy;
    bool gotRgba = false, gotUyvy = false;
    int left = kPolls;
};

// A capture records for a few frames after each poll: the first poll
// starts it, a later one finds its picture.
bool poll(Compositor& compositor, const char* name, CaptureFormat format, std::vector<std::uint8_t>& pixels)
{
    return compositor.pollCapture(name, ViewKind{ViewKind::Output}, kWidth, kHeight, format, pixels);
}

void finish(const std::function<Compositor*()>& compositor, QObject* context, const std::shared_ptr<Polls>& polls,
            const std::shared_ptr<LaterReply>& reply)
{
    // Asked for again instead of being passed in, because the compositor may have gone since the
    // last poll.
    Compositor* target = compositor();
    if (target) {
        // Both captures are dropped before the result is looked at, so a failed run does not leave
        // them behind either.
        target->dropCapture("selftest");
        target->dropCapture("selftest2");
    }
    if (!target || !polls->gotRgba || !polls->gotUyvy) {
        reply->fail(kNoFrame);
        return;
    }
    // The picture arrives later through the callback, which keeps the polled pixels and the reply
    // alive until then.
    readPictureLater(target, ViewKind{ViewKind::Output}, QSize(kWidth, kHeight), context,
                     [polls, reply](const QImage& output) {
                         const std::string error = compareCaptures(polls->rgba, polls->uyvy, output);
                         if (error.empty())
                             reply->succeed();
                         else
                             reply->fail(error);
                     });
}

}  // namespace

std::string compareCaptures(const std::vector<std::uint8_t>& rgba, const std::vector<std::uint8_t>& uyvy,
                            const QImage& output)
{
    // Fast scaling picks existing pixels instead of blending neighbours, and the size matches the
    // captures so that one position serves all three.
    const QImage image = output.scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                             .convertToFormat(QImage::Format_RGBA8888);
    // Must come before any indexing: the buffers have to hold exactly 9216 and 4608 bytes, and a
    // null image has no pixel to read.
    if (rgba.size() != std::size_t(kWidth * kHeight * 4) || uyvy.size() != std::size_t(kWidth * kHeight * 2) ||
        image.isNull())
        return kNoFrame;
    const QRgb reference = image.pixel(kWidth / 2, kHeight / 2);
    const int r = qRed(reference), g = qGreen(reference), b = qBlue(reference);
    // The centre is column 32 of row 18, pixel 1184, so its bytes start at 4736.
    const std::uint8_t* a = rgba.data() + (kHeight / 2 * kWidth + kWidth / 2) * 4;
    // The three channel differences are summed, so 4 off in each still passes and 5 in each does
    // not.
    if (std::abs(a[0] - r) + std::abs(a[1] - g) + std::abs(a[2] - b) > 12)
        return QStringLiteral("captureNow pixel %1,%2,%3 differs from Output %4,%5,%6")
            .arg(a[0])
            .arg(a[1])
            .arg(a[2])
            .arg(r)
            .arg(g)
            .arg(b)
            .toStdString();
    // The compositor's UYVY is Rec.709 video range, as HD outputs carry it;
    // its bytes run U, Y0, V, Y1 and the centre pixel is a pair's first.
    const double expected = (46.559 * r + 156.629 * g + 15.812 * b) / 255.0 + 16.0;
    // Pixel 1184 has its luma at byte 2369. A white Output expects 219 + 16 = 235, and readings
    // from 229 to 241 pass.
    const int luma = uyvy[std::size_t((kHeight / 2 * kWidth + kWidth / 2) * 2 + 1)];
    if (std::abs(luma - expected) > 6)
        return QStringLiteral("UYVY luma %1 expected %2").arg(luma).arg(expected).toStdString();
    return {};
}

void runCaptureSelfTest(std::function<Compositor*()> compositor, QObject* context, std::shared_ptr<LaterReply> reply)
{
    auto polls = std::make_shared<Polls>();
    // The context owns the timer, so the timer goes with it if the run is cut short.
    auto* timer = new QTimer(context);
    timer->setInterval(kPollMs);
    auto step = [compositor, context, polls, reply, timer] {
        Compositor* target = compositor();
        if (target) {
            // A capture that has arrived is not polled again, so its pixels stay as they were. The
            // two formats use separate names so that each has its own capture.
            polls->gotRgba = polls->gotRgba || poll(*target, "selftest", CaptureFormat::Rgba, polls->rgba);
            polls->gotUyvy = polls->gotUyvy || poll(*target, "selftest2", CaptureFormat::Uyvy, polls->uyvy);
        }
        // Waits on only while the compositor exists, a picture is missing and tries remain. A
        // compositor that is gone ends the run at once, and finish() reports it as a missing
        // frame.
        if (target && (!polls->gotRgba || !polls->gotUyvy) && --polls->left > 0)
            return;
        timer->stop();
        // Deleted later, not here, because this step may be running from the timer's own signal.
        timer->deleteLater();
        finish(compositor, context, polls, reply);
    };
    QObject::connect(timer, &QTimer::timeout, context, step);
    // Started before the first step: that step can already end the run and stop the timer, and a
    // start after it would set the timer going again.
    timer->start();
    step();
}

}  // namespace kvn::decklink

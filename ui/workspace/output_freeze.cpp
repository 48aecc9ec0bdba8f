/*
 * Puts a still of the Output on air in place of the live show, brings the show back afterwards,
 * and adds stills as inputs. A freeze passes through stages: the renderer delivers the picture, a
 * reader thread writes it to disk, the GUI thread points the Freeze Frame input at it, and a timer
 * waits for that input to have a frame before the cut. The flags grabbing_, pending and frozen
 * mark these stages and keep a second freeze from starting. Readers work on copies only, and the
 * object itself is touched on the GUI thread.
 */
#include "ui/workspace/output_freeze.h"

#include "app/log.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/input_list.h"
#include "engine/main_mix.h"
#include "engine/overlay_channels.h"
#include "engine/render_planner.h"
#include "engine/running_sources.h"
#include "engine/switcher.h"
#include "model/api_error.h"
#include "model/beside_gui.h"
#include "model/folders.h"
#include "model/input_kinds.h"
#include "model/input_source.h"
#include "model/input_state.h"
#include "model/later_reply.h"
#include "model/production_state.h"
#include "model/store.h"
#include "render/compositor.h"
#include "render/picture_later.h"
#include "render/view_kind.h"
#include "sources/frame_feed.h"
#include "sources/source.h"
#include "ui/windows/message_boxes.h"
#include "ui/workspace/workspace_clock.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QSaveFile>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace kvn::workspace {

namespace {

constexpr char kImageType[] = "Image";
// 76 waits of 20 ms give a picture about 1.5 seconds to load.
constexpr int kPollMs = 20;
constexpr int kLastAttempt = 75;  // the action runs after at most 76 waits

// 24-bit RGB through a temporary file, so that a failed write leaves no
// half picture where an input may read it. On a reader.
bool savePng(const QImage& picture, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!picture.convertToFormat(QImage::Format_RGB888).save(&file, "PNG")) {
        file.cancelWriting();
        return false;
    }
    // Only the commit puts the file under its real name; it returns false if an earlier write
    // failed.
    return file.commit();
}

// Reader: the freeze picture in the data folder; the older ones go only
// once it stands, so that no input is left pointing at a deleted file.
bool saveFreezePicture(const QImage& picture, const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    if (!savePng(picture, folder + QLatin1Char('/') + name))
        return false;
    // The wildcard merely narrows the listing; isFreezeFileName decides what may be deleted. A
    // file that cannot be removed does not count as a failure, since the new picture is already in
    // place.
    for (const QFileInfo& old : QDir(folder).entryInfoList({QStringLiteral("freeze-*.png")}, QDir::Files))
        if (old.fileName() != name && isFreezeFileName(old.fileName()))
            QFile::remove(old.absoluteFilePath());
    return true;
}

// Stills are named and written one at a time in the order they were
// taken, so that of two in one millisecond the first has the plain name.
struct StillTurns {
    // Works like numbered tickets: with turns 0 and 1 issued, the reader holding 1 sleeps until
    // next is 1. Each issued turn must be used by a saveStill call, or the readers behind it would
    // wait for ever.
    std::mutex mutex;
    std::condition_variable turn;
    std::uint64_t issued = 0;  // GUI thread, under the mutex
    std::uint64_t next = 0;
};

StillTurns& stillTurns()
{
    static StillTurns turns;
    return turns;
}

std::uint64_t takeStillTurn()
{
    std::lock_guard lock(stillTurns().mutex);
    return stillTurns().issued++;
}

// Reader, in its turn: the still under its first free name; false when it
// could not be written there.
bool saveStill(std::uint64_t turn, const QImage& picture, const QString& folder, const QDateTime& time, QString& path)
{
    // The lock is held from the choice of the name until the file is written; otherwise another
    // reader could find the same name still free. Waiting for the turn releases it.
    StillTurns& turns = stillTurns();
    std::unique_lock lock(turns.mutex);
    turns.turn.wait(lock, [&] { return turns.next == turn; });
    QDir().mkpath(folder);
    path = stillPath(folder, time, [](const QString& candidate) { return QFileInfo::exists(candidate); });
    const bool saved = savePng(picture, path);
    // Moves on after a failed write too, so that one bad still does not hold up the ones behind
    // it.
    ++turns.next;
    // Wakes all waiting readers, because only one of them holds the next turn and notify_one might
    // pick another.
    turns.turn.notify_all();
    return saved;
}

}  // namespace

OutputFreeze::OutputFreeze(Engine& engine, WorkspaceClock& clock, QObject* parent)
    : QObject(parent), engine_(engine), clock_(clock)
{
    // Lets syncFreezeState bring state_ in line with the show after each store change.
    connect(&engine.store(), &Store::changed, this, [this] { syncFreezeState(state_, engine_.store().state); });
}

OutputFreeze::~OutputFreeze() = default;

// Tells whether a cut to the input would show something. A missing input has no picture; one that
// draws from its own source has one once its feed holds a frame.
bool OutputFreeze::inputHasPicture(const std::string& key) const
{
    const InputState* input = engine_.store().inputByKey(key);
    if (!input)
        return false;
    // Mixes, copies of the programme and delays draw from other inputs.
    if (!picturedBy(input->type, PictureOrigin::Source))
        return true;
    const Source* source = engine_.sources().sourceFor(key);
    return source && source->feed && source->feed->latestFrame();
}

// An unknown input name throws, while a view that exists but has nothing to show gives an empty
// result, for which the callers choose their own message. "Output" and "Preview" are matched first
// and so never reach resolveInput.
std::optional<ViewKind> OutputFreeze::viewToGrab(const std::string& what)
{
    const ProductionState& show = engine_.store().state;
    ViewKind view;
    bool hasPicture = false;
    if (what.empty() || what == "Output") {
        view = ViewKind{.kind = ViewKind::Output};
        hasPicture = outputShowsAnything(show);
    } else if (what == "Preview") {
        view = ViewKind{.kind = ViewKind::Preview};
        hasPicture = show.preview && engine_.store().inputByKey(*show.preview);
    } else {
        const InputState* input = engine_.resolveInput(what, false);
        if (!input)
            throw ApiError("Input not found: " + what);
        view = ViewKind::ofInput(input->key);
        hasPicture = inputHasPicture(input->key);
    }
    // The order matters: the GPU is made current last, only when there is a picture to read and a
    // compositor to read it.
    if (!hasPicture || !engine_.devices().compositor() || !engine_.devices().makeGpuCurrent())
        return std::nullopt;
    return view;
}

void OutputFreeze::grabLater(const ViewKind& view, std::function<void(const QImage&)> done)
{
    readPictureLater(engine_.devices().compositor(), view, QSize(), this, std::move(done));
}

// Returns null, without an error, when a freeze is under way or already stands, so callers have to
// expect a null reply.
std::shared_ptr<LaterReply> OutputFreeze::freeze()
{
    if (state_.frozen || state_.pending || grabbing_)
        return nullptr;
    // What is on air now is what the picture shows and what unfreezing brings back.
    const ProductionState& show = engine_.store().state;
    FreezeState next;
    next.previousInput = show.active;
    next.overlays = overlaysOnAir(show);
    const std::optional<ViewKind> view = viewToGrab("Output");
    if (!view)
        throw ApiError("No Output picture to freeze");
    const QString folder = dataFolder() + QStringLiteral("/freeze");
    const QString name = freezeFileName(clock_.nowMs());
    std::shared_ptr<LaterReply> reply = answerLater();
    // Set only after the checks that can throw, because a flag left standing would block every
    // later freeze.
    grabbing_ = true;
    grabLater(*view, [this, reply, next, folder, name](const QImage& picture) {
        if (picture.isNull()) {
            grabbing_ = false;
            return reply->fail("No Output picture to freeze");
        }
        // The object may be destroyed while the reader writes, so the reader carries a guarded
        // pointer and the GUI step tests it before use.
        QPointer<OutputFreeze> self(this);
        besideGui([self, reply, next, picture, folder, name]() -> GuiStep {
            const bool saved = saveFreezePicture(picture, folder, name);
            return [self, reply, next, saved, path = folder + QLatin1Char('/') + name] {
                if (!self)
                    return reply->fail("The Output freeze has ended");
                // Cleared before the result is looked at, so that a failed save leaves the way
                // open for another try.
                self->grabbing_ = false;
                if (!saved)
                    return reply->fail("Unable to save " + path.toStdString());
                try {
                    self->startFreeze(next, path);
                } catch (const std::exception& error) {  // a full show
                    return reply->fail(error.what());
                }
                // Answers once the input is set up. If the picture then does not load,
                // endPendingFreeze reports it by log and toast, not through this reply.
                reply->succeed();
            };
        });
    });
    return reply;
}

// Reuses the Freeze Frame input if the show has one, so repeated freezes do not pile up inputs.
// state_ is replaced only after the input exists; when addInput throws, it stays as it was.
void OutputFreeze::startFreeze(FreezeState next, const QString& path)
{
    std::string key;
    if (const InputState* existing = findFreezeInput(engine_.store().state)) {
        key = existing->key;
        engine_.patchInput(key, [&](InputState& in) { in.source.path = path.toStdString(); }, false);
        engine_.sources().reloadSource(key);
    } else {
        InputSource source;
        source.path = path.toStdString();
        source.params = JsonValue(Json{{"freezeFrame", true}});
        key = engine_.inputList().addInput(kImageType, source, "Freeze Frame").key;
    }
    state_ = std::move(next);
    state_.freezeInput = key;
    // Must be set before the wait starts: if the picture is there already, completeFreeze runs
    // within the next call and would return at once without it.
    state_.pending = true;
    whenInputHasPicture(key, [this] { completeFreeze(); });
}

// Runs the action when the picture arrives or when the attempts are used up, so the action has to
// check for itself which it was. The timer is bound to this object and does not fire after its
// end.
void OutputFreeze::whenInputHasPicture(const std::string& key, std::function<void()> action, int attempt)
{
    if (inputHasPicture(key) || attempt > kLastAttempt) {
        action();
        return;
    }
    QTimer::singleShot(kPollMs, this, [this, key, action = std::move(action), attempt]() mutable {
        whenInputHasPicture(key, std::move(action), attempt + 1);
    });
}

// Forgets what an unfreeze would have brought back, since nothing was taken off air. freezeInput
// is left alone; completeFreeze clears it when that input is gone.
void OutputFreeze::endPendingFreeze(const QString& why)
{
    logWarning(QStringLiteral("FreezeOutput: not frozen: %1").arg(why));
    state_.pending = false;
    state_.previousInput.reset();
    state_.overlays.clear();
    showToast(QStringLiteral("Output not frozen: %1").arg(why), 2500);
}

void OutputFreeze::completeFreeze()
{
    if (!state_.pending)
        return;
    // Cutting to an input without a picture would put black on air.
    if (!engine_.store().inputByKey(state_.freezeInput)) {
        state_.freezeInput.clear();
        endPendingFreeze(QStringLiteral("the Freeze Frame input was removed"));
        return;
    }
    if (!inputHasPicture(state_.freezeInput)) {
        endPendingFreeze(QStringLiteral("the freeze picture did not load"));
        return;
    }
    // The state says frozen before the cut, so a store change set off by the cut is judged against
    // the new state.
    state_.pending = false;
    state_.frozen = true;
    engine_.switcher().cut(kMainMix, state_.freezeInput);
    // The overlays are already part of the grabbed picture and would otherwise be drawn over it a
    // second time.
    for (const FrozenOverlay& overlay : state_.overlays)
        engine_.overlays().overlayOff(overlay.channel);
    showToast(QStringLiteral("Output frozen \u2014 UnfreezeOutput to continue"), 2500);
}

// Inputs removed during the freeze are skipped; if the previous one is gone, no cut is made and
// the frozen picture stays on air. The Freeze Frame input is kept for the next freeze.
void OutputFreeze::unfreeze()
{
    if (!state_.frozen)
        return;
    state_.frozen = false;
    const Store& store = engine_.store();
    if (state_.previousInput && store.inputByKey(*state_.previousInput))
        engine_.switcher().cut(kMainMix, *state_.previousInput);
    for (const FrozenOverlay& overlay : state_.overlays)
        if (store.inputByKey(overlay.input))
            engine_.overlays().overlayIn(overlay.channel, overlay.input);
    state_.overlays.clear();
}

// While a freeze is still being prepared, frozen is false and freeze() returns null, so the toggle
// does nothing then.
void OutputFreeze::toggle()
{
    if (state_.frozen)
        unfreeze();
    else
        freeze();
}

std::shared_ptr<LaterReply> OutputFreeze::snapshotToInput(const std::string& what)
{
    // The still is of the show as it stands now: a cut or a Preview change
    // made just before is handed to the renderer without waiting for the
    // next tick, and the read draws it before reading.
    engine_.planner().submitPlan();
    const std::optional<ViewKind> view = viewToGrab(what);
    if (!view)
        throw ApiError("Nothing to capture");
    // Taken once, so the file name and the input's title carry the same time even if the write has
    // to wait.
    const QDateTime time = clock_.now();
    const QString folder = documentsFolder() + QStringLiteral("/Kavren Stills");
    std::shared_ptr<LaterReply> reply = answerLater();
    grabLater(*view, [this, reply, time, folder](const QImage& picture) {
        if (picture.isNull())
            return reply->fail("Nothing to capture");
        QPointer<OutputFreeze> self(this);
        // The turn is taken here on the GUI thread as the picture arrives, not in the reader,
        // whose start order is not fixed. A failed grab has returned above and uses up no turn.
        besideGui([self, reply, picture, time, folder, turn = takeStillTurn()]() -> GuiStep {
            QString path;
            const bool saved = saveStill(turn, picture, folder, time, path);
            return [self, reply, time, path, saved] {
                if (!saved)
                    return reply->fail("Unable to save " + path.toStdString());
                if (!self)
                    return reply->fail("The still was saved, but no input was added: " + path.toStdString());
                InputSource source;
                source.path = path.toStdString();
                try {
                    self->engine_.inputList().addInput(kImageType, source, stillTitle(time).toStdString());
                } catch (const std::exception& error) {  // a full show: the still stays on disk
                    return reply->fail("The still was saved, but no input was added: " + std::string(error.what()));
                }
                reply->succeed();
            };
        });
    });
    return reply;
}

// Marks the Output picture only while the freeze stands, not while it is being prepared. The badge
// keeps 8 pixels from the right edge: with right at 640 it runs from 522 to 632.
void OutputFreeze::paintBadge(QPainter& painter, const QRectF& picture, bool isOutput) const
{
    if (!isOutput || !state_.frozen)
        return;
    const QRectF badge(picture.right() - 118, picture.top() + 8, 110, 24);
    painter.fillRect(badge, QColor(0, 120, 215, 220));
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, QStringLiteral("\u2744 FROZEN"));
}

}  // namespace kvn::workspace

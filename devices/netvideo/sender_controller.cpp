/*
 * Keeps the live senders equal to the plans built from the store. sync() drops what no longer
 * matches and asks the maker for what is missing, collect() adopts the answers, and publish()
 * rebuilds the item list that frame() walks on the render thread. Only Shared crosses to that
 * thread, under its mutex; the other maps are used outside it. A sender must leave the published
 * list before its capture and picture record are removed, and quitting_ is set before any teardown
 * so that nothing new is adopted or published.
 */
#include "devices/netvideo/sender_controller.h"

#include "app/log.h"
#include "devices/netvideo/output_slots.h"
#include "devices/netvideo/sender_maker.h"
#include "devices/netvideo/sender_reaper.h"
#include "engine/view_demand.h"
#include "model/app_settings.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "outputs/clock.h"
#include "render/compositor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace kvn::netout {

namespace {

// The pixel format and alpha of an output slot's pictures.
void slotFormat(Proto proto, const std::string& alpha, OutputController::Item& item)
{
    if (proto == Proto::Syphon) {
        // Here the format itself says whether alpha is straight, so straightAlpha stays false. Any
        // text other than "Straight" and "None" gives Bgra.
        item.format = alpha == "Straight" ? CaptureFormat::BgraStraight
                      : alpha == "None"   ? CaptureFormat::Bgrx
                                          : CaptureFormat::Bgra;
        return;
    }
    // Both alpha kinds share one format here, and the separate flag tells them apart; frame()
    // passes it on through setFrameRate.
    item.format = alpha == "None" ? CaptureFormat::Uyvy : CaptureFormat::Bgra;
    item.straightAlpha = alpha == "Straight";
}

// One sender's pictures of one frame step; a lambda capturing only this
// fits the compositor's callbacks without an allocation.
struct PictureStep {
    // Borrowed pointers, good for one item of one step while frame() holds the Shared mutex.
    Frame* picture;
    Sender* sender;
    int width;
    int height;
    CaptureFormat format;
    std::int64_t nowUs;
    std::int64_t intervalUs;

    // The caller puts the pixels or the surface into the picture first. The age is counted in
    // frames: at 50 fps (20000 us) a picture of age 2 is stamped 40000 us before now.
    void fill(int age)
    {
        picture->width = width;
        picture->height = height;
        picture->format = format;
        picture->ptsUs = nowUs - std::int64_t(age) * intervalUs;
        sender->submit(*picture);
    }
};

int evenAtLeast2(int v) { return std::max(v & ~1, 2); }

}  // namespace

void MultiviewClaim::set(bool on)
{
    // Repeating the same value changes no count, so publish() can call this for an item every
    // time, and the destructor gives back exactly what was taken.
    if (on == on_)
        return;
    on_ = on;
    if (!views_)
        return;
    if (on)
        views_->addExternalMultiviewUser();
    else
        views_->removeExternalMultiviewUser();
}

OutputController::OutputController(QObject* parent, std::string kind, Proto proto, Factory factory,
                                   Available available, Services services)
    : QObject(parent),
      kind_(std::move(kind)),
      proto_(proto),
      factory_(std::move(factory)),
      available_(std::move(available)),
      services_(std::move(services)),
      reaper_(std::make_shared<SenderReaper>()),
      shared_(std::make_shared<Shared>())
{
    // The answer is queued to the application's thread, and self is tested only there, since the
    // controller may be gone by the time the call runs.
    maker_ = std::make_unique<SenderMaker>([self = QPointer<OutputController>(this)] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app,
                [self] {
                    if (self)
                        self->collect();
                },
                Qt::QueuedConnection);
    });
    Store& store = services_.store;
    connect(&store, &Store::settingsChanged, this, [this] { refresh(); });
    connect(&store, &Store::changed, this, [this] { onStoreChanged(); });
    if (Compositor* compositor = services_.compositor ? services_.compositor() : nullptr) {
        shared_->compositor = compositor;
        // The hooks share ownership of Shared instead of pointing at the controller, so one that
        // runs after the destructor finds an empty item list and returns.
        const auto step = [shared = shared_](std::int64_t frameNumber, double fps) { frame(*shared, frameNumber, fps); };
        compositor->addFrameHook(step);
        // A picture goes to its sender as soon as it is read back, in the
        // frame it was drawn for rather than at the next frame's step.
        compositor->addReadBackHook(step);
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { quit(); });
    // Seeded now so that the first store change is not mistaken for a flip of the off flag.
    lastOff_ = offFlag();
    QTimer::singleShot(0, this, [this] { refresh(); });
}

OutputController::~OutputController()
{
    quitting_ = true;
    destroying_ = true;
    maker_->stop();
    maker_->take();  // what was made in the meantime ends on the reaper
    asked_.clear();
    // The items and pictures are moved into locals so that their senders and buffers are let go
    // after the lock is released, not under it.
    std::vector<Item> items;
    std::map<std::string, Frame> pictures;
    {
        std::lock_guard lock(shared_->mutex);
        items.swap(shared_->items);
        pictures.swap(shared_->pictures);
    }
    senders_.clear();
    items.clear();
    claims_.clear();
    signatures_.clear();
    current_.clear();
    // Comes last, once the map and the item list have both dropped their references to the
    // senders.
    reaper_->drain();
}

void OutputController::refresh()
{
    sync();
    publish();
}

bool OutputController::offFlag() const
{
    const OutputsStatus& status = services_.store.state.outputsStatus;
    switch (proto_) {
    case Proto::Ndi:
        return status.ndiOff;
    case Proto::Omt:
        return status.omtOff;
    case Proto::Syphon:
        break;
    }
    return false;
}

bool OutputController::perInputFlag() const
{
    const OutputsSettings& outputs = services_.store.settings.outputs;
    switch (proto_) {
    case Proto::Ndi:
        return outputs.cameraNdi;
    case Proto::Omt:
        return outputs.cameraOmt;
    case Proto::Syphon:
        break;
    }
    return false;
}

void OutputController::onStoreChanged()
{
    const bool off = offFlag();
    // A show change matters only if inputs can become senders, if live senders have views or sizes
    // to follow, or if the off flag flipped.
    if (!perInputFlag() && senders_.empty() && off == lastOff_)
        return;
    lastOff_ = off;
    refresh();
}

void OutputController::warn(const std::string& text) const
{
    logWarning(QString::fromStdString(kind_ + " output: " + text));
}

void OutputController::sync()
{
    std::map<std::string, SenderPlan> wanted;
    std::vector<std::string> order;
    // When quitting, the wanted set stays empty, so every live sender counts as gone below.
    if (!quitting_)
        for (SenderPlan& sender : buildPlans(proto_, services_.store.state, services_.store.settings)) {
            // The map sorts by key, so `order` keeps the creation order. For a repeated key the
            // first place and the last plan win: a, b, a gives a, b with the second plan of a.
            if (!wanted.contains(sender.key))
                order.push_back(sender.key);
            wanted[sender.key] = std::move(sender);
        }
    std::set<std::string> wantedSignatures;
    for (const auto& [key, sender] : wanted)
        wantedSignatures.insert(planSignature(sender));
    // A failed signature is remembered while it is still wanted, which stops a new attempt at
    // every store change. Once the settings move away from it, it is forgotten and may be tried
    // again later.
    std::erase_if(failedSignatures_, [&](const std::string& text) { return !wantedSignatures.contains(text); });
    // Dropping the request here is enough to cancel it: collect() finds no matching ticket and
    // lets the made sender go.
    std::erase_if(asked_, [&](const auto& entry) {
        const auto want = wanted.find(entry.first);
        return want == wanted.end() || planSignature(want->second) != entry.second.signature;
    });

    std::vector<std::string> gone;
    for (auto it = senders_.begin(); it != senders_.end();) {
        const auto want = wanted.find(it->first);
        if (want == wanted.end() || signatures_[it->first] != planSignature(want->second)) {
            gone.push_back(it->first);
            it = senders_.erase(it);
        } else {
            ++it;
        }
    }
    if (!gone.empty()) {
        // The render thread must lose these items before remove() runs, or the next frame step
        // would ask for the capture again and recreate the picture record. A sender whose
        // signature changed is asked for anew further down in this same call.
        publish();
        for (const std::string& key : gone)
            remove(key);
    }
    if (wanted.empty()) {
        errors_.clear();
        return;
    }
    std::string error;
    if (!available_(&error)) {
        if (error.empty())
            return;  // not known yet: refresh() follows
        // sync() runs again at later store changes, so the same reason is logged only when it
        // differs from the one already held.
        if (errors_.empty() || errors_.front() != error) {
            errors_ = {error};
            warn(error);
        }
        return;
    }
    for (const std::string& key : order) {
        const SenderPlan& sender = wanted[key];
        if (senders_.contains(key)) {
            // The signature is unchanged, so the sender stays; the new plan may name another slot
            // or input, which publish() reads from here.
            current_[key] = sender;
            continue;
        }
        const std::string signature = planSignature(sender);
        if (failedSignatures_.contains(signature))
            continue;
        ask(key, sender, signature);
    }
}

void OutputController::ask(const std::string& key, const SenderPlan& plan, const std::string& signature)
{
    if (auto it = asked_.find(key); it != asked_.end() && it->second.signature == signature) {
        it->second.plan = plan;  // on its way; only the slot or input moved
        return;
    }
    // If a key is asked with ticket 4 and then, after a rename, with ticket 5, the answer to 4 no
    // longer matches asked_ and is discarded.
    const std::uint64_t ticket = ++lastTicket_;
    asked_[key] = Asked{ticket, signature, plan};  // an older request of the key is dropped on arrival
    // Everything is captured by value and the controller not at all, because this runs on the
    // maker, away from the GUI thread.
    maker_->post([factory = factory_, reaper = reaper_, key, plan, ticket] {
        SenderMaker::Made made;
        made.ticket = ticket;
        made.key = key;
        std::unique_ptr<Sender> sender = factory(plan, &made.error);
        // Read before the sender is moved into the reaper's care. A sender that came back closed
        // is adopted too, so that it also ends on the reaper.
        made.open = sender && sender->isOpen();
        if (sender)
            made.sender = SenderReaper::adopt(reaper, std::move(sender));
        return made;
    });
}

void OutputController::collect()
{
    bool adopted = false;
    for (SenderMaker::Made& made : maker_->take()) {
        const auto it = asked_.find(made.key);
        if (quitting_ || it == asked_.end() || it->second.ticket != made.ticket)
            continue;  // no longer wanted so: it ends on the reaper
        // Moved out first, since erasing the entry invalidates the iterator.
        const Asked asked = std::move(it->second);
        asked_.erase(it);
        if (made.open) {
            // These three maps are filled together: sync() would take a missing signature for a
            // changed one, and publish() would read an empty plan.
            signatures_[made.key] = asked.signature;
            current_[made.key] = asked.plan;
            senders_[made.key] = std::move(made.sender);
            adopted = true;
            continue;
        }
        // Keeps sync() from asking again for the same description until it has stopped being
        // wanted.
        failedSignatures_.insert(asked.signature);
        const std::string message =
            asked.plan.name + ": " + (made.error.empty() ? "unable to create sender" : made.error);
        errors_.push_back(message);
        warn(message);
    }
    // One publish covers the whole batch; failures alone leave the item list as it was.
    if (adopted)
        publish();
}

SlotContext slotContextOf(const OutputController::Services& services)
{
    // A service that is not given leaves the default in place: 1920x1080 for the size, 29.97 for
    // the rate.
    SlotContext context{services.store.state, services.store.settings};
    if (const Compositor* compositor = services.compositor ? services.compositor() : nullptr) {
        context.outputWidth = compositor->requestedWidth();
        context.outputHeight = compositor->requestedHeight();
    }
    if (services.frameRate)
        context.frameRate = services.frameRate();
    return context;
}

SlotContext OutputController::slotContext() const { return slotContextOf(services_); }

void OutputController::publish()
{
    std::vector<Item> items;
    if (!quitting_) {
        const SlotContext context = slotContext();
        for (const auto& [key, sender] : senders_) {
            // A sender without video stays live but gets no item, so the frame step never touches
            // it.
            if (!sender->hasVideo())
                continue;
            const SenderPlan& wanted = current_[key];
            Item item{.key = key, .captureName = kind_ + ":" + key, .sender = sender};
            // A negative slot index marks a plan made for an input, which is looked up by its key.
            if (wanted.outputIndex < 0) {
                const InputState* input = services_.store.inputByKey(wanted.inputKey);
                if (!input) {
                    // The input has left the show, so no picture is requested and its MultiView
                    // claim is released. try_emplace builds the claim in place, as it cannot be
                    // copied, and reuses one that exists.
                    claims_.try_emplace(key, services_.views).first->second.set(false);
                    continue;
                }
                item.view = ViewKind::ofInput(input->key);
                // An input without a known size keeps 0, which makes the frame step use the
                // compositor's size.
                if (input->width > 0 && input->height > 0) {
                    item.width = input->width;
                    item.height = input->height;
                }
            } else {
                item.view = outputSlotView(context, wanted.outputIndex);
                // Without a named size the fallback is thrown away and 0 stored, so that the item
                // follows the compositor's size at every frame instead of the size at this
                // publish.
                if (!outputSlotSize(context, wanted.outputIndex, item.width, item.height))
                    item.width = item.height = 0;
                const std::vector<OutputSlot>& slots = context.settings.outputs.slots;
                if (std::size_t(wanted.outputIndex) < slots.size())
                    slotFormat(proto_, slots[std::size_t(wanted.outputIndex)].alpha, item);
            }
            item.gpu = sender->acceptsGpuFrames();
            claims_.try_emplace(key, services_.views).first->second.set(item.view.kind == ViewKind::Multiview);
            items.push_back(std::move(item));
        }
    }
    {
        // The list is built outside the lock and exchanged whole, so a frame step sees either the
        // old items or the new ones and waits only for the swap.
        std::lock_guard lock(shared_->mutex);
        items.swap(shared_->items);
    }
    // `items` now holds the old list: the senders nothing holds any more end here (on the reaper).
}

void OutputController::remove(const std::string& key)
{
    // Dropping a capture needs no GPU context: the render thread frees its targets.
    if (!destroying_)
        if (Compositor* compositor = services_.compositor ? services_.compositor() : nullptr)
            compositor->dropCapture(kind_ + ":" + key);
    // Takes over the record's contents so that its pixel buffer or surface is freed on return,
    // after the lock is released.
    Frame picture;
    {
        std::lock_guard lock(shared_->mutex);
        if (const auto it = shared_->pictures.find(key); it != shared_->pictures.end()) {
            swap(picture, it->second);
            shared_->pictures.erase(it);
        }
    }
    claims_.erase(key);
    signatures_.erase(key);
    current_.erase(key);
}

void OutputController::quit()
{
    // Set first, so that the publish() below puts out an empty list and a late collect() adopts
    // nothing.
    quitting_ = true;
    maker_->stop();
    maker_->take();
    asked_.clear();
    publish();
    std::vector<std::string> keys;
    for (const auto& entry : senders_)
        keys.push_back(entry.first);
    for (const std::string& key : keys)
        remove(key);
    // The published list is already empty, so clearing the map drops the controller's last
    // references, and the drain can then wait for those senders.
    senders_.clear();
    reaper_->drain();  // the senders' threads and taps end before the engine does
}

std::vector<OutputController::SenderStats> OutputController::stats() const
{
    std::vector<SenderStats> out;
    for (const auto& [key, sender] : senders_)
        out.push_back({sender->name(), sender->stats()});
    return out;
}

std::vector<std::string> OutputController::liveKeys() const
{
    std::vector<std::string> keys;
    for (const auto& entry : senders_)
        keys.push_back(entry.first);
    return keys;
}

bool OutputController::making() const { return maker_->busy(); }

std::vector<OutputController::Item> OutputController::publishedItems() const
{
    std::lock_guard lock(shared_->mutex);
    // The copies share ownership, so a sender lives on for as long as the caller keeps its item.
    return shared_->items;
}

// Registered both as the frame hook and as the read-back hook, so it can run more than once for
// one frame number.
void OutputController::frame(Shared& shared, std::int64_t frameNumber, double fps)
{
    std::lock_guard lock(shared.mutex);
    if (shared.items.empty() || !shared.compositor)
        return;
    Compositor& compositor = *shared.compositor;
    const RateFraction rate = frameRateFraction(fps);
    // The floor of 1 avoids a division by zero: 50 fps gives 20000 us, 0 fps gives 1000000 us.
    const auto intervalUs = std::int64_t(1'000'000.0 / std::max(fps, 1.0));
    // Read once, so that pictures of the same age get the same time on every sender in this step.
    const std::int64_t now = nowUs();
    for (const Item& item : shared.items) {
        const int width = evenAtLeast2(item.width > 0 ? item.width : compositor.requestedWidth());
        const int height = evenAtLeast2(item.height > 0 ? item.height : compositor.requestedHeight());
        item.sender->setFrameRate(rate.numerator, rate.denominator, item.straightAlpha);
        // The record is created at the item's first step and reused afterwards. Its address holds
        // because map entries do not move when others are added.
        PictureStep step{&shared.pictures[item.key], item.sender.get(), width, height, item.format, now,
                         intervalUs};
        if (item.gpu) {
            const int taken = compositor.takeCaptures(
                item.captureName, item.view, width, height, item.format,
                [&step](std::shared_ptr<void> surface, int age) {
                    step.picture->pixels.clear();
                    step.picture->gpu = std::move(surface);
                    step.fill(age);
                },
                frameNumber);
            // Zero or more means the GPU path served this item, even if no picture was ready; a
            // negative result falls through to the read-back path.
            if (taken >= 0)
                continue;
        }
        compositor.drainCapture(
            item.captureName, item.view, width, height, item.format,
            [&step](std::vector<std::uint8_t>& bytes, int age) {
                // Only one of surface and pixels may be set, so the old surface goes first.
                // Swapping avoids a copy and hands the record's previous buffer back through
                // `bytes`.
                step.picture->gpu.reset();
                step.picture->pixels.swap(bytes);
                step.fill(age);
            },
            frameNumber);
    }
}

}  // namespace kvn::netout

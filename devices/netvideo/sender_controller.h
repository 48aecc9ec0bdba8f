#pragma once
// The network sender controller of one protocol: which senders the settings
// want (one description each: the output slots with the protocol's flag, the
// master and the buses, the camera, call and audio inputs), their creation
// through the protocol's factory and their end when no longer wanted or
// changed, kept in step with every settings and show change; and the frame
// hook that feeds each sender with pictures once per rendered frame.
//
// Threads: everything runs on the GUI thread except frame(), the compositor's
// frame hook, on the render thread, and the factory, which makes senders on
// the controller's maker (sender_maker.h) and is answered on the GUI thread. Locks on the render thread: the
// compositor's hook mutex, then the Shared mutex (held for the whole frame
// step), then one at a time a capture's or a sender queue's. The GUI thread
// takes the Shared mutex only to exchange the item list, to erase one
// picture record or, in the destructor, to take the items out; it never
// ends a sender while holding it. Senders end on the controller's reaper
// (sender_reaper.h), never on the GUI or the render thread.
#include "devices/netvideo/net_sender.h"
#include "render/view_kind.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kvn {

class Compositor;
class Store;
class ViewDemand;
struct AppSettings;
struct ProductionState;

namespace netout {

class SenderMaker;
class SenderReaper;
struct SlotContext;

// A frame rate as the senders give it: n/1 for a whole rate; for a rate
// whose 1.001 multiple is whole (29.97, 59.94, 23.976), that multiple
// x 1000 / 1001; any other rate as a reduced fraction of thousandths (12.5
// is 25/2). No rate, or none above 0, is 30000/1001.
struct RateFraction {
    int numerator = 30000;
    int denominator = 1001;
    bool operator==(const RateFraction&) const = default;
};
RateFraction frameRateFraction(double fps);

// The senders the settings and the show want, in creation order: none while
// the protocol's off flag is set; the first eight output slots with the
// protocol's flag; with the protocol's audio flag the master and every bus
// with an output device; with its camera flag every camera, call and audio
// input. `Syphon` has output slots only.
std::vector<SenderPlan> buildPlans(Proto proto, const ProductionState& state, const AppSettings& settings);
// The same over the process store.
std::vector<SenderPlan> buildPlans(Proto proto);
// What makes a sender: its name, sound, gain ("%f"), pictures and quality.
// A change of it replaces the sender; its key, slot and input do not.
std::string planSignature(const SenderPlan& wanted);
// The channels of an audio tap: 2 for "Master", "Headphones", "Bus…" and any
// name with ":"; else 2 per letter M and A to G (at least 2).
int audioChannelsFor(const std::string& source);

// While set, one count of the engine's outside MultiView users.
class MultiviewClaim {
public:
    explicit MultiviewClaim(ViewDemand* views) : views_(views) {}
    ~MultiviewClaim() { set(false); }
    MultiviewClaim(const MultiviewClaim&) = delete;
    MultiviewClaim& operator=(const MultiviewClaim&) = delete;
    void set(bool on);
    bool isSet() const { return on_; }

private:
    ViewDemand* views_;
    bool on_ = false;
};

class OutputController : public QObject {
public:
    // Makes the sender wanted, or none with the reason in *error; the
    // sender may be made closed (then it is discarded).
    using Factory = std::function<std::unique_ptr<Sender>(const SenderPlan& wanted, std::string* error)>;
    // Whether the protocol's library can be used; the reason in *error when
    // not. False with an empty reason: not known yet (the library is being
    // opened aside); the module calls refresh() once it knows.
    using Available = std::function<bool(std::string* error)>;

    // What the controller reads and drives.
    struct Services {
        Store& store;
        ViewDemand* views = nullptr;                // the MultiView claims; none: not counted
        std::function<Compositor*()> compositor;    // its captures and frame hook; null: none
        std::function<double()> frameRate;          // the production rate (the "SD" size rule)
    };

    // One picture request of the frame step.
    struct Item {
        std::string key;
        std::string captureName;  // kind + ":" + key ("ndi:out0")
        std::shared_ptr<Sender> sender;
        ViewKind view;
        int width = 0;   // 0: the compositor's output size
        int height = 0;
        CaptureFormat format = CaptureFormat::Uyvy;
        bool straightAlpha = false;
        bool gpu = false;
    };

    // The state the frame hook shares.
    struct Shared {
        std::mutex mutex;
        std::vector<Item> items;
        std::map<std::string, Frame> pictures;  // one reusable record per sender
        Compositor* compositor = nullptr;
    };

    struct SenderStats {
        std::string name;
        Sender::Stats stats;
    };

    // Registers the frame hook, follows the store and the application's quit
    // and syncs on the next turn of the event loop.
    OutputController(QObject* parent, std::string kind, Proto proto, Factory factory, Available available,
                     Services services);
    ~OutputController() override;

    // One record per live sender, in key order.
    std::vector<SenderStats> stats() const;
    // Syncs and publishes now (the library's availability became known).
    void refresh();
    // The keys of the live senders, in order (tests).
    std::vector<std::string> liveKeys() const;
    // Senders asked of the factory and not yet answered (tests).
    bool making() const;
    // The frame step's items as published last (tests).
    std::vector<Item> publishedItems() const;

    // Render thread: one frame's pictures for every item.
    static void frame(Shared& shared, std::int64_t frameNumber, double fps);

private:
    // A sender asked of the maker: adopted on its answer while still wanted so.
    struct Asked {
        std::uint64_t ticket = 0;
        std::string signature;
        SenderPlan plan;
    };

    void sync();
    void ask(const std::string& key, const SenderPlan& plan, const std::string& signature);
    void collect();
    void publish();
    void remove(const std::string& key);
    void onStoreChanged();
    void quit();
    SlotContext slotContext() const;
    bool offFlag() const;
    bool perInputFlag() const;
    void warn(const std::string& text) const;

    const std::string kind_;
    const Proto proto_;
    const Factory factory_;
    const Available available_;
    const Services services_;
    std::shared_ptr<SenderReaper> reaper_;
    std::unique_ptr<SenderMaker> maker_;
    std::map<std::string, Asked> asked_;
    std::uint64_t lastTicket_ = 0;
    std::map<std::string, std::shared_ptr<Sender>> senders_;
    std::map<std::string, std::string> signatures_;
    std::map<std::string, SenderPlan> current_;  // what each live sender was last wanted as
    std::map<std::string, MultiviewClaim> claims_;
    std::shared_ptr<Shared> shared_;
    std::set<std::string> failedSignatures_;
    std::vector<std::string> errors_;
    bool lastOff_ = false;
    bool quitting_ = false;
    bool destroying_ = false;
};

// The rules' context over a controller's services: the store's show and
// settings, the compositor's output size and the production rate.
SlotContext slotContextOf(const OutputController::Services& services);

}  // namespace netout
}  // namespace kvn

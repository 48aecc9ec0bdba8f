#include "remote/state_publisher.h"

#include "app/function_catalog.h"
#include "model/app_settings.h"
#include "remote/api_backend.h"
#include "remote/route_replies.h"
#include "remote/state_snapshot.h"
#include "remote/state_xml.h"

#include <QObject>
#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kvn::net {

namespace {

// The one publisher of the process. GUI thread, but for `current_`.
class Publisher {
public:
    std::shared_ptr<const StateSnapshot> current() const { return current_.load(); }
    std::shared_ptr<const ActivatorReader> activators() const { return activators_.load(); }

    void addReader()
    {
        if (readers_++ == 0)
            follow();
    }
    void removeReader()
    {
        if (--readers_ == 0)
            forget();
    }
    void backendReplaced()
    {
        if (readers_ == 0)
            return;
        forget();
        follow();
    }

    // What moved is taken again; the copies of what did not are shared
    // with the last snapshot.
    void publish()
    {
        if (readers_ == 0)
            return;
        takeActivators();  // a publication that only dropped entries tells no change
        const ApiBackend& backend = apiBackend();
        // Without the backend's change events nothing is known to be as it was.
        const bool followed = backend.serial && backend.watch;
        const std::optional<std::uint64_t> serial =
            followed ? std::optional<std::uint64_t>(backend.serial()) : std::nullopt;
        const std::vector<FunctionInfo>& catalog = functionCatalog();
        const bool catalogGrew = !functions_ || functions_->size() != catalog.size();
        // The tally moves inside the frame tick, unannounced: it is compared.
        std::string tally = backend.tally ? backend.tally() : std::string();
        const std::shared_ptr<const StateSnapshot> last = current_.load();
        if (last && serial && serial == serial_ && last->tally() == tally && !settingsMoved_ && !catalogGrew)
            return;
        if (settingsMoved_ || !followed || !settings_)
            settings_ = std::make_shared<const AppSettings>(currentSettings());
        if (catalogGrew)  // the registry only grows, while the modules start
            functions_ = std::make_shared<const std::vector<FunctionInfo>>(catalog);
        keepListXmlOf(currentShow());
        current_.store(StateSnapshot::take(std::move(tally), {settings_, functions_, showListXml()}));
        serial_ = serial;
        settingsMoved_ = false;
    }

    // The values the engine published last; the engine makes new ones only
    // when a value changed, and then tells each change.
    void takeActivators()
    {
        const ApiBackend& backend = apiBackend();
        activators_.store(readers_ > 0 && backend.activators
                              ? std::make_shared<const ActivatorReader>(backend.activators())
                              : nullptr);
    }

private:
    void follow()
    {
        watcher_ = std::make_unique<QObject>();
        const ApiBackend& backend = apiBackend();
        if (backend.watch)
            backend.watch(
                watcher_.get(), [this] { publish(); }, [this] { settingsMoved_ = true; });
        if (backend.subscribe)
            backend.subscribe(
                watcher_.get(), [this](const QString&) { publish(); },
                [this](const QString&, int, const QString&) { takeActivators(); });
        settings_.reset();
        serial_.reset();
        takeActivators();
        publish();
    }

    void forget()
    {
        watcher_.reset();
        current_.store(nullptr);
        activators_.store(nullptr);
        dropRouteReplies();
        settings_.reset();
        functions_.reset();
    }

    int readers_ = 0;
    std::unique_ptr<QObject> watcher_;  // receives the backend's events while followed
    std::atomic<std::shared_ptr<const StateSnapshot>> current_;
    std::atomic<std::shared_ptr<const ActivatorReader>> activators_;
    std::optional<std::uint64_t> serial_;  // the backend's at the last publish
    std::shared_ptr<const AppSettings> settings_;
    std::shared_ptr<const std::vector<FunctionInfo>> functions_;
    bool settingsMoved_ = false;
};

// Lives until the process ends: a server thread may read it during exit.
Publisher& publisher()
{
    static Publisher* const instance = new Publisher;
    return *instance;
}

}  // namespace

std::shared_ptr<const StateSnapshot> publishedState() { return publisher().current(); }

std::shared_ptr<const ActivatorReader> publishedActivators() { return publisher().activators(); }

void publishState() { publisher().publish(); }

void publishAfterCall()
{
    publisher().publish();
    remakeRouteReplies();
}

StateReader::StateReader() { publisher().addReader(); }

StateReader::~StateReader() { publisher().removeReader(); }

void followNewBackend() { publisher().backendReplaced(); }

}  // namespace kvn::net

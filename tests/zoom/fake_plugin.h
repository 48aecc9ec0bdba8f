#pragma once
// A meeting service whose plug-in is the test: the service reads a fake
// pipe the test writes frames into, and the test reads back what the
// service sent.
#include "meetings/zoom/plugin_protocol.h"
#include "meetings/zoom/zipc.h"
#include "meetings/zoom/zoom_service.h"
#include "platform/fake_local_pipe.h"
#include "zoom_test_support.h"

#include <QTimer>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kvn::zoom::test {

// Times under which nothing restarts by itself while a test runs.
inline ServiceTimes quietTimes()
{
    ServiceTimes times;
    times.retryMs = [](int) { return 600000; };
    return times;
}

class FakePlugin {
public:
    explicit FakePlugin(Engine* engine = nullptr, bool simulated = true, ServiceTimes times = quietTimes())
        : service_(std::make_unique<Service>(std::move(times), engine))
    {
        auto fake = std::make_unique<FakeLocalPipe>(2000);
        peer_ = fake->peer();
        pipe_ = zipc::Pipe::over(std::move(fake));
        pipe_->allowPeer(7);
        service_->attachPipe(pipe_, simulated);
        peer_->connect(7);
    }
    ~FakePlugin() { service_.reset(); }

    Service& service() { return *service_; }

    // The plug-in sends `json`; the service has dealt with it afterwards
    // (and with every frame pushed before it).
    void say(const std::string& json)
    {
        push(zipc::kJsonFrame, std::vector<std::uint8_t>(json.begin(), json.end()));
        const std::uint64_t said = ++said_;
        spinUntil([&] { return service_->messagesDone() >= said; }, 20000);
    }
    void push(std::uint8_t type, const std::vector<std::uint8_t>& payload)
    {
        const auto bytes = frame(type, std::string(payload.begin(), payload.end()));
        peer_->push(bytes.data(), bytes.size());
    }
    // Every message the service sent since the last call, as JSON objects:
    // the events and zero-time timers due now are served, with those they
    // start in turn (the passes the store's changes ask for), and what they
    // sent is written.
    std::vector<Json> sent()
    {
        for (int round = 0; round < 3; ++round) {
            bool served = false;
            QTimer::singleShot(0, [&served] { served = true; });
            spinUntil([&served] { return served; }, 20000);
        }
        spinUntil([&] { return pipe_->queuedBytes() == 0; }, 20000);
        for (unsigned char c : peer_->take())
            written_.push_back(c);
        const auto all = jsonFrames(written_);
        std::vector<Json> fresh;
        for (std::size_t i = seen_; i < all.size(); ++i)
            fresh.push_back(Json::parse(all[i]));
        seen_ = all.size();
        return fresh;
    }
    // Of those, the ones of type `t`.
    std::vector<Json> sent(const std::string& t)
    {
        std::vector<Json> out;
        for (Json& m : sent())
            if (m.value("t", "") == t)
                out.push_back(std::move(m));
        return out;
    }
    // Joined to the first Zoom input's (simulated) meeting and connected
    // with these participants, the permission granted.
    void connect(const std::string& usersList)
    {
        say(R"({"t":"hello","protocol":1,"sim":true})");
        service_->join();
        say(R"({"t":"authed","ok":true})");
        say(R"({"t":"state","state":"connected","meeting":"123456789","topic":"Test"})");
        say(R"({"t":"users","list":)" + usersList + "}");
        say(R"({"t":"perm","granted":true})");
    }

private:
    std::unique_ptr<Service> service_;
    std::shared_ptr<FakeLocalPipe::Peer> peer_;
    std::shared_ptr<zipc::Pipe> pipe_;
    std::uint64_t said_ = 0;  // JSON frames pushed through say
    std::vector<unsigned char> written_;
    std::size_t seen_ = 0;
};

// A simulated set-up of meeting 123456789.
inline MeetingSetup simulatedSetup()
{
    MeetingSetup setup;
    setup.id = "123456789";
    setup.simulate = true;
    return setup;
}

}  // namespace kvn::zoom::test

// The plug-in wrapper under ThreadSanitizer: the mix thread processes
// blocks of our zoo plug-in without pause while the GUI thread edits its
// parameters, pumps the rings, saves and loads its state and restarts it
// (re-set-up included), and a thread of the plug-in's own calls the host's
// component handler. Any race fails the run; the program itself checks that
// every block came back whole (dry or scaled, never torn).
#include "audio/vst/vst_plugin.h"
#include "audio/vst/vst_plugin_impl.h"
#include "model/audio_processing.h"

#include <QCoreApplication>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    using namespace kvn;
    QCoreApplication app(argc, argv);
    PluginSlot slot;
    slot.id = "tsan";
    slot.path = std::string(KVN_TEST_BUNDLES) + "/KvnZoo.vst3";
    std::string error;
    std::shared_ptr<vst::VstPlugin> zoo = vst::VstPlugin::load("master", slot, &error);
    if (!zoo) {
        std::fprintf(stderr, "no plug-in: %s\n", error.c_str());
        return 1;
    }
    constexpr std::uint32_t kGain = 9;
    const std::string initial = zoo->saveState();

    std::atomic<bool> running{true};
    std::atomic<long> blocks{0};
    std::atomic<long> torn{0};
    std::thread mix([&] {
        float left[480];
        float right[480];
        while (running) {
            std::fill(std::begin(left), std::end(left), 1.0f);
            std::fill(std::begin(right), std::end(right), 1.0f);
            zoo->process(left, right, 480);
            for (int i = 1; i < 480; ++i)
                if (left[i] != left[0] || right[i] != left[0] || !std::isfinite(left[i]))
                    torn.fetch_add(1);
            blocks.fetch_add(1);
        }
    });
    const vst3::Ref<vst::ComponentHandler> handler = zoo->impl().handler;
    std::thread pluginThread([&handler] {
        for (int i = 0; i < 20000; ++i) {
            handler->performEdit(kGain, (i % 100) / 100.0);
            handler->endEdit(kGain);
        }
    });
    for (int round = 0; round < 3000; ++round) {
        zoo->setParameter(kGain, (round % 10) / 10.0);
        zoo->pumpParameters();
        zoo->takeDirty();
        if (round % 10 == 0)
            zoo->saveState();
        if (round % 50 == 0)
            zoo->loadState(initial);
        if (round % 100 == 0)
            zoo->impl().restart(vst3::kLatencyChanged);
        if (round % 250 == 0)
            zoo->impl().restart(vst3::kReloadComponent);
        QCoreApplication::processEvents();
    }
    pluginThread.join();
    QCoreApplication::processEvents();
    running = false;
    mix.join();
    zoo.reset();
    if (torn != 0 || blocks < 100) {
        std::fprintf(stderr, "%ld torn blocks of %ld\n", torn.load(), blocks.load());
        return 1;
    }
    std::printf("%ld blocks, none torn\n", blocks.load());
    return 0;
}

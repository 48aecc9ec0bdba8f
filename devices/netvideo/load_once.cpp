/*
 * Runs a load on a detached thread, which owns both callables because nothing joins it.
 */
#include "devices/netvideo/load_once.h"

#include <thread>

namespace kvn::netout {

void loadOnThread(std::function<void()> load, std::function<void()> done)
{
    std::thread([load = std::move(load), done = std::move(done)] {
        load();
        if (done)
            done();
    }).detach();
}

}  // namespace kvn::netout

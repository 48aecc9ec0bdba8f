#include "platform/rtc/impl/loop.h"

#include <openssl/crypto.h>
#include <openssl/ssl.h>

#include <pthread.h>

#include <future>
#include <cstdlib>

namespace kvn::rtc::detail {
namespace {

std::mutex gLoopMutex;
std::shared_ptr<Loop> gLoop;

struct Task {
    std::function<void()> run;
};
struct Repeating {
    std::function<bool()> run;
};

gboolean runOnce(gpointer data)
{
    static_cast<Task*>(data)->run();
    return G_SOURCE_REMOVE;
}

gboolean runAgain(gpointer data)
{
    return static_cast<Repeating*>(data)->run() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

void freeTask(gpointer data) { delete static_cast<Task*>(data); }
void freeRepeating(gpointer data) { delete static_cast<Repeating*>(data); }

}  // namespace

std::shared_ptr<Loop> Loop::get()
{
    std::lock_guard lock(gLoopMutex);
    if (!gLoop)
        gLoop.reset(new Loop);
    return gLoop;
}

std::shared_ptr<Loop> Loop::current()
{
    std::lock_guard lock(gLoopMutex);
    return gLoop;
}

static void stopAtExit() { Loop::stop(); }

Loop::Loop()
{
    // OpenSSL first, then our exit handler: handlers run in reverse, so the
    // loop's thread has ended (and freed its OpenSSL state) before OpenSSL
    // cleans up at exit.
    OPENSSL_init_ssl(0, nullptr);
    static const bool registered = std::atexit(stopAtExit) == 0;
    (void)registered;
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    // The thread says it runs through a promise: nothing of this frame is
    // touched once the constructor returns.
    std::promise<void> started;
    std::future<void> running = started.get_future();
    thread_ = std::thread([this, &started] {
        pthread_setname_np(pthread_self(), "kvn-rtc-loop");
        threadId_ = std::this_thread::get_id();
        started.set_value();
        run();
    });
    running.wait();
}

Loop::~Loop()
{
    if (thread_.joinable()) {
        quitSoon();
        if (onLoopThread())
            thread_.detach();
        else
            thread_.join();
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
}

void Loop::run()
{
    g_main_context_push_thread_default(context_);
    g_main_loop_run(loop_);
    // Whatever is still queued runs, so that nothing posted is lost unrun.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_pop_thread_default(context_);
    OPENSSL_thread_stop();  // this thread's random generators
}

void Loop::quitSoon()
{
    // Through the loop itself: a quit before g_main_loop_run began would be lost.
    GMainLoop* loop = loop_;
    post([loop] { g_main_loop_quit(loop); });
}

void Loop::post(std::function<void()> task)
{
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, runOnce, new Task{std::move(task)}, freeTask);
    g_source_attach(source, context_);
    g_source_unref(source);
}

guint Loop::schedule(std::chrono::milliseconds delay, std::function<void()> task)
{
    GSource* source = g_timeout_source_new(static_cast<guint>(std::max<int64_t>(0, delay.count())));
    g_source_set_callback(source, runOnce, new Task{std::move(task)}, freeTask);
    const guint id = g_source_attach(source, context_);
    g_source_unref(source);
    return id;
}

guint Loop::repeat(std::chrono::milliseconds period, std::function<bool()> task)
{
    GSource* source = g_timeout_source_new(static_cast<guint>(std::max<int64_t>(1, period.count())));
    g_source_set_callback(source, runAgain, new Repeating{std::move(task)}, freeRepeating);
    const guint id = g_source_attach(source, context_);
    g_source_unref(source);
    return id;
}

void Loop::cancel(guint source)
{
    if (source == 0)
        return;
    if (GSource* found = g_main_context_find_source_by_id(context_, source))
        g_source_destroy(found);
}

void Loop::stop()
{
    std::shared_ptr<Loop> loop;
    {
        std::lock_guard lock(gLoopMutex);
        loop = std::move(gLoop);
    }
    if (!loop || !loop->thread_.joinable())
        return;
    loop->quitSoon();
    loop->thread_.join();
}

}  // namespace kvn::rtc::detail

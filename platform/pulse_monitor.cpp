/*
 * Keeps one PulseAudio context on a threaded mainloop and attaches record streams to single sink
 * inputs. Caller threads take the loop lock, start an operation and wait in `await`, while
 * callbacks on the loop thread fill the caller's local variables. Sound goes from a stream's read
 * callback straight to the SoundFn kept in its Monitor. A stream that ends is only flagged: the
 * caller learns of it from `ended` and removes it with `unmonitor`.
 */
#include "platform/pulse_monitor.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace kvn::pulse {

namespace {

constexpr int kAnswerMs = 3000;

// The stream's callbacks hold this object's raw address, so it lives behind a unique_ptr and must
// outlast them.
struct Monitor {
    pa_stream* stream = nullptr;
    SoundFn sound;
    bool ended = false;
};

}  // namespace

// May be destroyed half built, when `connect` gives up early, so the destructor tests each
// pointer.
struct MonitorClient::Impl {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    std::map<std::uint32_t, std::unique_ptr<Monitor>> monitors;  // by sink input, under the loop lock

    ~Impl()
    {
        // Stopping ends the loop thread, so the rest needs no lock and no callback runs beside it.
        // The lock must not be held here.
        if (loop)
            pa_threaded_mainloop_stop(loop);
        for (auto& [index, m] : monitors)
            if (m->stream) {
                pa_stream_set_read_callback(m->stream, nullptr, nullptr);
                pa_stream_set_state_callback(m->stream, nullptr, nullptr);
                pa_stream_disconnect(m->stream);
                pa_stream_unref(m->stream);
            }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (loop)
            pa_threaded_mainloop_free(loop);
    }

    // While this is held no callback runs. The library forbids taking it on the loop thread, so a
    // SoundFn must not call the client's methods.
    struct Lock {
        explicit Lock(pa_threaded_mainloop* l) : loop(l) { pa_threaded_mainloop_lock(loop); }
        ~Lock() { pa_threaded_mainloop_unlock(loop); }
        pa_threaded_mainloop* loop;
    };

    // Under the loop lock: waits for the operation, at most kAnswerMs.
    bool await(pa_operation* op)
    {
        if (!op)
            return false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) {
            if (std::chrono::steady_clock::now() > until || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
                // Cancelling keeps the callback from running later, when the caller's variables it
                // writes to are gone.
                pa_operation_cancel(op);
                pa_operation_unref(op);
                return false;
            }
            // The loop thread needs the lock to take in the answer; holding it through the wait
            // would let every operation time out.
            pa_threaded_mainloop_unlock(loop);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            pa_threaded_mainloop_lock(loop);
        }
        const bool done = pa_operation_get_state(op) == PA_OPERATION_DONE;
        pa_operation_unref(op);
        return done;
    }

    static void onRead(pa_stream* s, std::size_t, void* user)
    {
        auto* m = static_cast<Monitor*>(user);
        const void* data = nullptr;
        std::size_t bytes = 0;
        while (pa_stream_readable_size(s) > 0) {
            // Zero bytes means an empty buffer, with nothing to drop. A hole has a length but no
            // data and is handled below.
            if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0)
                return;
            const std::uint32_t index = pa_stream_get_monitor_stream(s);
            // A frame is two 4-byte floats, so 3840 bytes make 480 frames.
            const std::size_t frames = bytes / (2 * sizeof(float));
            if (data) {
                m->sound(index, static_cast<const float*>(data), frames);
            } else {
                // A hole: silence of that length.
                thread_local std::vector<float> zeros;
                zeros.assign(frames * 2, 0.0f);
                m->sound(index, zeros.data(), frames);
            }
            // Without the drop the next peek would return the same fragment again.
            pa_stream_drop(s);
        }
    }

    static void onState(pa_stream* s, void* user)
    {
        const pa_stream_state_t state = pa_stream_get_state(s);
        // Only a flag is set, as the stream is still in use by the library during its own
        // callback.
        if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)
            static_cast<Monitor*>(user)->ended = true;
    }
};

MonitorClient::MonitorClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MonitorClient::~MonitorClient() = default;

std::unique_ptr<MonitorClient> MonitorClient::connect(const std::string& clientName, std::string* error)
{
    auto impl = std::make_unique<Impl>();
    const auto fail = [&](const char* text) -> std::unique_ptr<MonitorClient> {
        if (error)
            *error = text;
        return nullptr;
    };
    impl->loop = pa_threaded_mainloop_new();
    if (!impl->loop)
        return fail("No PulseAudio main loop");
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, clientName.c_str());
    impl->context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(impl->loop), clientName.c_str(), props);
    pa_proplist_free(props);
    // The loop is not running yet, so no lock is needed. NOAUTOSPAWN makes a missing server an
    // error instead of starting one.
    if (!impl->context || pa_context_connect(impl->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return fail("No PulseAudio server answers");
    if (pa_threaded_mainloop_start(impl->loop) < 0)
        return fail("No PulseAudio main loop");
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
    for (;;) {
        pa_context_state_t state;
        {
            // Locked only for the state query, so the loop thread can go on with the connection
            // during the sleep.
            Impl::Lock lock(impl->loop);
            state = pa_context_get_state(impl->context);
        }
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state) || std::chrono::steady_clock::now() > until)
            return fail("No PulseAudio server answers");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::unique_ptr<MonitorClient>(new MonitorClient(std::move(impl)));
}

bool MonitorClient::connected()
{
    Impl::Lock lock(impl_->loop);
    return pa_context_get_state(impl_->context) == PA_CONTEXT_READY;
}

std::optional<std::vector<SinkInput>> MonitorClient::sinkInputs()
{
    Impl::Lock lock(impl_->loop);
    std::vector<SinkInput> out;
    auto collect = [](pa_context*, const pa_sink_input_info* info, int eol, void* user) {
        // A nonzero `eol` marks the end of the list or an error, and carries no entry.
        if (eol || !info)
            return;
        SinkInput in;
        in.index = info->index;
        in.sink = info->sink;
        if (const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID))
            in.pid = std::uint32_t(std::strtoul(pid, nullptr, 10));
        static_cast<std::vector<SinkInput>*>(user)->push_back(in);
    };
    // On a timeout the entries collected so far are thrown away, so a partial list is not taken
    // for a full one.
    if (!impl_->await(pa_context_get_sink_input_info_list(impl_->context, collect, &out)))
        return std::nullopt;
    return out;
}

bool MonitorClient::monitor(const SinkInput& input, SoundFn sound)
{
    Impl::Lock lock(impl_->loop);
    std::uint32_t monitorSource = PA_INVALID_INDEX;
    auto sinkInfo = [](pa_context*, const pa_sink_info* info, int eol, void* user) {
        if (!eol && info)
            *static_cast<std::uint32_t*>(user) = info->monitor_source;
    };
    // `await` also succeeds when the server answers with an error; the index then keeps its
    // invalid start value, which the second test catches.
    if (!impl_->await(pa_context_get_sink_info_by_index(impl_->context, input.sink, sinkInfo, &monitorSource)) ||
        monitorSource == PA_INVALID_INDEX)
        return false;
    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, 48000, 2};
    pa_stream* stream = pa_stream_new(impl_->context, "App Audio", &format, nullptr);
    if (!stream)
        return false;
    auto m = std::make_unique<Monitor>();
    m->stream = stream;
    m->sound = std::move(sound);
    // Has to be set before the stream connects; it narrows the sink's monitor source to this one
    // input.
    pa_stream_set_monitor_stream(stream, input.index);
    pa_stream_set_read_callback(stream, &Impl::onRead, m.get());
    pa_stream_set_state_callback(stream, &Impl::onState, m.get());
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    // 480 frames of 2 floats, 3840 bytes.
    attr.fragsize = 48000 / 100 * 2 * sizeof(float);  // 10 ms
    const std::string device = std::to_string(monitorSource);
    if (pa_stream_connect_record(stream, device.c_str(), &attr,
                                 pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE)) < 0) {
        pa_stream_unref(stream);
        return false;
    }
    impl_->monitors[input.index] = std::move(m);
    // The connection is only under way here; if the server refuses it later, the stream fails and
    // shows up in `ended`.
    return true;
}

void MonitorClient::unmonitor(std::uint32_t sinkInput)
{
    Impl::Lock lock(impl_->loop);
    const auto it = impl_->monitors.find(sinkInput);
    if (it == impl_->monitors.end())
        return;
    pa_stream* s = it->second->stream;
    // Callbacks go first, since disconnecting changes the state and the Monitor they point to is
    // erased below.
    pa_stream_set_read_callback(s, nullptr, nullptr);
    pa_stream_set_state_callback(s, nullptr, nullptr);
    pa_stream_disconnect(s);
    pa_stream_unref(s);
    impl_->monitors.erase(it);
}

std::vector<std::uint32_t> MonitorClient::ended()
{
    Impl::Lock lock(impl_->loop);
    std::vector<std::uint32_t> out;
    // An ended input is reported on each call until `unmonitor` removes it.
    for (const auto& [index, m] : impl_->monitors)
        if (m->ended)
            out.push_back(index);
    return out;
}

// The client made for the test is closed again at once; without an answer this can block for about
// kAnswerMs.
bool serverAnswers()
{
    std::string error;
    return MonitorClient::connect("Kavren", &error) != nullptr;
}

}  // namespace kvn::pulse

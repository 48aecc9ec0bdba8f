// Window capture of a 1920x1080 window at 30 pictures a second: processor
// time per picture (reading, and the opaque copy every picture gets) and
// the share of one core, beside ffmpeg's x11grab of the same area in the
// same run. Needs an X display (make bench runs under Xvfb).
#include "platform/x11_capture.h"
#include "sources/capture/window_capture.h"

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Each benchmark puts up its own red window, makes one run of about four seconds, and relates the
// processor time spent to the wall time and to the pictures. The two get that time differently:
// the in-process reader from this process's own clock, ffmpeg from the usage of children already
// waited for. Work the X server does for either is in neither figure.
constexpr int kWidth = 1920, kHeight = 1080;
constexpr double kSeconds = 4.0;

// Adds up the time of all threads of the process, so the caller's sleep costs nothing while work
// on other threads still counts.
double processCpu()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Covers only children that have ended and been waited for, so the closing reading must come after
// waitpid.
double childrenCpu()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// A red window of the screen's size at the origin, without a window manager's frame.
struct RedWindow {
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    // Stays 0 when the connection failed; the benchmarks test it to skip.
    xcb_window_t window = 0;

    RedWindow()
    {
        if (xcb_connection_has_error(conn))
            return;
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
        window = xcb_generate_id(conn);
        // Values follow the order of their mask bits: back pixel first, then override-redirect.
        const std::uint32_t values[] = {0xFF0000u, 1u};
        xcb_create_window(conn, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, kWidth, kHeight, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(conn, window);
        xcb_clear_area(conn, 0, window, 0, 0, 0, 0);
        xcb_aux_sync();
    }
    // Waiting for a reply flushes the buffered requests and returns once the server has handled
    // them, so the window is mapped before a capture starts.
    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr)); }
    ~RedWindow() { xcb_disconnect(conn); }
};

void BM_WindowCapture30fps(benchmark::State& state)
{
    RedWindow red;
    if (!red.window) {
        state.SkipWithError("no X display");
        return;
    }
    std::atomic<int> pictures{0};
    std::atomic<std::uint32_t> sum{0};
    for (auto _ : state) {
        pictures = 0;
        std::string error;
        const double cpu0 = processCpu();
        const auto t0 = std::chrono::steady_clock::now();
        {
            // The reader lives only in this block, so its teardown falls inside both the wall and
            // the processor time.
            auto reader = kvn::x11::WindowReader::start(
                {.window = red.window}, 30.0,
                [&](const std::uint8_t* bgrx, int w, int h, int stride) {
                    const kvn::FramePtr frame = kvn::wincap::frameFromBgrx(bgrx, w, h, stride);
                    // Using a byte of each copy keeps the copying from being optimised away.
                    sum += frame->planes[0][0];
                    ++pictures;
                },
                [](const std::string&) {}, &error);
            if (!reader) {
                state.SkipWithError(error.c_str());
                return;
            }
            std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = processCpu() - cpu0;
        state.SetIterationTime(wall);
        state.counters["pictures"] = double(pictures.load());
        // With 120 pictures and 0.6 s of processor time in 4 s, this gives 5 ms a picture and a
        // core share of 15 %.
        state.counters["cpu_ms_per_picture"] = pictures ? cpu * 1000.0 / pictures : 0;
        state.counters["core_share_pct"] = cpu / wall * 100.0;
    }
    benchmark::DoNotOptimize(sum.load());
}
BENCHMARK(BM_WindowCapture30fps)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// What a user would pick instead: ffmpeg reading the same area at 30 fps.
void BM_FfmpegX11grab30fps(benchmark::State& state)
{
    RedWindow red;
    const char* display = std::getenv("DISPLAY");
    if (!red.window || !display) {
        state.SkipWithError("no X display");
        return;
    }
    // Display ":99" becomes ":99+0,0", the grab's top left corner, where the window lies.
    const std::string input = std::string(display) + "+0,0";
    const std::string seconds = std::to_string(kSeconds);
    for (auto _ : state) {
        const double cpu0 = childrenCpu();
        const auto t0 = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            execlp("ffmpeg", "ffmpeg", "-nostdin", "-loglevel", "error", "-f", "x11grab", "-framerate", "30",
                   "-video_size", "1920x1080", "-i", input.c_str(), "-t", seconds.c_str(), "-f", "null", "-",
                   static_cast<char*>(nullptr));
            // Reached only when exec fails; the status 127 then makes the parent skip the
            // benchmark.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("ffmpeg x11grab failed");
            return;
        }
        const double cpu = childrenCpu() - cpu0;
        // The nominal count, 30 x 4 = 120, where the reader's benchmark divides by pictures
        // counted.
        const double pictures = 30.0 * kSeconds;
        state.SetIterationTime(wall);
        state.counters["cpu_ms_per_picture"] = cpu * 1000.0 / pictures;
        state.counters["core_share_pct"] = cpu / wall * 100.0;
    }
}
BENCHMARK(BM_FfmpegX11grab30fps)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

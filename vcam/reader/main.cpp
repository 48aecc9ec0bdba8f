// kavren-vcam: what other programs see of the Kavren virtual cameras.
//   kavren-vcam read N --png FILE              one picture as PNG
//   kavren-vcam read N --raw FILE --frames K   K pictures, BGR24 rows top-down, one after another
//   kavren-vcam bridge N [--device /dev/videoX]
//                                              the pictures as YUYV to the v4l2loopback device
//                                              labelled "Kavren Video N"
//   kavren-vcam list                           each camera: its sender, size and rate, its device
// Reading prints one line a picture on standard output:
//   {"picture":i,"t":<monotonic seconds>,"kind":"live"|"repeat"|"dim","counter":c}
// Exit codes: 0 done, 1 the camera or the device failed, 2 a usage error.
#include "vcam/frame_exchange.h"
#include "vcam/reader/camera_reader.h"
#include "vcam/reader/png_file.h"
#include "vcam/reader/v4l2_bridge.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using softcam::CameraReader;

constexpr int kCameras = 4;
std::atomic<bool> stopping{false};

// The handler does no more than set the flag. The loops test it between pictures, so one under way
// is finished and reported first.
void onSignal(int) { stopping.store(true); }

int usage(const std::string& why)
{
    std::fprintf(stderr,
                 "kavren-vcam: %s\n"
                 "usage: kavren-vcam read N --png FILE\n"
                 "       kavren-vcam read N --raw FILE --frames K\n"
                 "       kavren-vcam bridge N [--device /dev/videoX]\n"
                 "       kavren-vcam list\n"
                 "N is a camera from 1 to %d.\n",
                 why.c_str(), kCameras);
    return 2;
}

int failure(const std::string& why)
{
    std::fprintf(stderr, "kavren-vcam: %s\n", why.c_str());
    return 1;
}

std::string cameraName(int n) { return "Kavren Video " + std::to_string(n); }

// "1" to "4" exactly; 0 otherwise.
int cameraNumber(const std::string& text)
{
    // With four cameras the bound is '5', so "4" gives 4 while "5", "0" and "12" give 0. Testing a
    // single digit limits kCameras to 9.
    return text.size() == 1 && text[0] >= '1' && text[0] < char('1' + kCameras) ? text[0] - '0' : 0;
}

const char* kindText(CameraReader::Delivery delivery)
{
    // There is no default case, so a compiler can warn when a new kind of delivery is not handled
    // here.
    switch (delivery) {
    case CameraReader::Delivery::Live:
        return "live";
    case CameraReader::Delivery::Repeated:
        return "repeat";
    case CameraReader::Delivery::Dimmed:
        break;
    }
    return "dim";
}

void tell(long picture, CameraReader::Delivery delivery, std::uint64_t counter)
{
    std::printf("{\"picture\":%ld,\"t\":%.6f,\"kind\":\"%s\",\"counter\":%llu}\n", picture,
                double(softcam::monotonicNs()) / 1e9, kindText(delivery), static_cast<unsigned long long>(counter));
    // Output to a pipe is buffered in blocks; the flush lets a program reading it see each line as
    // its picture is done.
    std::fflush(stdout);
}

// The options after the camera number, as --name value pairs.
bool options(int argc, char** argv, int from, std::map<std::string, std::string>& out)
{
    // A name without a value fails: "--raw f --frames" leaves i + 1 at argc. A value is taken as
    // it stands, even one that begins with "--", and a repeated name keeps its last value.
    for (int i = from; i < argc; i += 2) {
        const std::string name = argv[i];
        if (name.rfind("--", 0) != 0 || i + 1 >= argc)
            return false;
        out[name.substr(2)] = argv[i + 1];
    }
    return true;
}

// A reader of camera n, or the reason there is none.
bool openReader(int n, CameraReader& reader, std::string* error)
{
    if (reader.valid())
        return true;
    *error = cameraName(n) + " has no sender: start it in Kavren (StartVirtualCamera with Value " + std::to_string(n) +
             ") and try again";
    return false;
}

int read(int n, const std::map<std::string, std::string>& given)
{
    const bool png = given.count("png") != 0;
    const bool raw = given.count("raw") != 0;
    // Equal flags mean both modes or neither. The exact count then refuses options that do not
    // belong: "--png f --frames 3" has two entries where one is allowed.
    if (png == raw || (raw && !given.count("frames")) || given.size() != (raw ? 2u : 1u))
        return usage("read wants --png FILE, or --raw FILE --frames K");
    long frames = 1;
    if (raw) {
        char* end = nullptr;
        frames = std::strtol(given.at("frames").c_str(), &end, 10);
        // strtol stops at the first character it cannot use, so "12x" leaves *end at 'x'; an empty
        // value gives 0. Both are refused.
        if (!end || *end || frames <= 0)
            return usage("--frames wants a number above 0");
    }
    CameraReader reader(cameraName(n));
    std::string error;
    if (!openReader(n, reader, &error))
        return failure(error);
    const softcam::CameraFormat& format = reader.format();
    // The reader keeps its size for life, so one buffer serves every picture. Rows have no
    // padding: 640 x 480 takes 921600 bytes.
    std::vector<std::uint8_t> picture(std::size_t(format.width) * std::size_t(format.height) * 3);
    if (png) {
        const CameraReader::Delivery delivery = reader.next(picture.data());
        // The line is printed before the PNG is written, so the exit code, not the line, tells
        // whether the file was made.
        tell(0, delivery, reader.lastCounter());
        return softcam::writePng(given.at("png"), picture.data(), format.width, format.height, &error) ? 0
                                                                                                        : failure(error);
    }
    std::FILE* out = std::fopen(given.at("raw").c_str(), "wb");
    if (!out)
        return failure("cannot write " + given.at("raw"));
    // A signal ends the loop early and still leads to exit code 0, so the file may hold fewer
    // pictures than were asked for.
    for (long i = 0; i < frames && !stopping.load(); ++i) {
        const CameraReader::Delivery delivery = reader.next(picture.data());
        // Flushing here brings out a write error, such as a full disk, at the picture it concerns,
        // and a picture's line is printed only after its bytes have left the buffer.
        if (std::fwrite(picture.data(), 1, picture.size(), out) != picture.size() || std::fflush(out) != 0) {
            std::fclose(out);
            return failure("cannot write " + given.at("raw"));
        }
        tell(i, delivery, reader.lastCounter());
    }
    return std::fclose(out) == 0 ? 0 : failure("cannot write " + given.at("raw"));
}

int bridge(int n, const std::map<std::string, std::string>& given)
{
    if (given.size() > 1 || (given.size() == 1 && !given.count("device")))
        return usage("bridge takes only --device /dev/videoX");
    std::string device;
    if (given.count("device")) {
        device = given.at("device");
    } else {
        // The label is searched for only when no device is named; a device given by hand is used
        // without comparing its label. Of several matches the first is taken.
        const std::vector<std::string> devices = softcam::devicesLabelled(cameraName(n));
        if (devices.empty())
            return failure("no v4l2loopback device labelled \"" + cameraName(n) +
                           "\" (load v4l2loopback with card_label=\"" + cameraName(n) + "\" exclusive_caps=1)");
        device = devices.front();
    }
    CameraReader reader(cameraName(n));
    std::string error;
    if (!openReader(n, reader, &error))
        return failure(error);
    softcam::V4l2Output output;
    // The device's format is set once. That holds because the reader attaches again only to a
    // sender of the same width and height.
    if (!output.open(device, reader.format(), &error))
        return failure(error);
    std::fprintf(stderr, "kavren-vcam: %s to %s, %dx%d, frame interval %lld x 100 ns\n", cameraName(n).c_str(),
                 device.c_str(), reader.format().width, reader.format().height,
                 static_cast<long long>(reader.format().frameInterval));
    std::vector<std::uint8_t> picture(std::size_t(reader.format().width) * std::size_t(reader.format().height) * 3);
    // Losing the sender does not end the bridge: next() goes on delivering the dimmed picture, so
    // the device keeps being fed. Waiting inside next() also sets the pace, as the loop has no
    // sleep of its own.
    for (long i = 0; !stopping.load(); ++i) {
        const CameraReader::Delivery delivery = reader.next(picture.data());
        if (!output.write(picture.data()))
            return failure(device + " does not take the pictures");
        tell(i, delivery, reader.lastCounter());
    }
    return 0;
}

int list()
{
    for (int n = 1; n <= kCameras; ++n) {
        const softcam::Inspection first = softcam::FrameExchange::inspect(cameraName(n));
        softcam::preciseSleep(0.05f);  // a live sender beats twice meanwhile
        const softcam::Inspection second = softcam::FrameExchange::inspect(cameraName(n));
        std::string sender = "no sender";
        // The active flag can outlast a killed sender, so the heartbeat must also have moved
        // between the two looks. A buffer whose heartbeat stands still is reported as held without
        // a live sender.
        if (second.buffer && second.senderActive && second.heartbeat != first.heartbeat) {
            char text[96];
            std::snprintf(text, sizeof text, "sender live, %dx%d at %.2f fps", second.width, second.height,
                          double(second.framerate));
            sender = text;
        } else if (second.buffer) {
            sender = "no live sender (a buffer is held)";
        }
        const std::vector<std::string> devices = softcam::devicesLabelled(cameraName(n));
        // The joined string is a temporary that lives until the whole printf statement ends, so
        // its c_str() stays valid for the call.
        std::printf("%s: %s; %s\n", cameraName(n).c_str(), sender.c_str(),
                    devices.empty() ? "no device" : ("device " + devices.front()).c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // With SIGPIPE ignored, writing to a closed pipe returns an error instead of killing the
    // process, so the loops still reach their own clean-up.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "list")
        return argc == 2 ? list() : usage("list takes nothing more");
    if (command != "read" && command != "bridge")
        return usage(command.empty() ? "a command is wanted" : "unknown command " + command);
    // 0 stands for both a missing and a bad number; argc is tested again below so that the message
    // does not read an argument that is not there.
    const int n = argc > 2 ? cameraNumber(argv[2]) : 0;
    if (n == 0)
        return usage(std::string("not a camera: ") + (argc > 2 ? argv[2] : "none given"));
    std::map<std::string, std::string> given;
    // Options start at 3, after the program, the command and the camera number. Which names are
    // allowed is left to read and bridge.
    if (!options(argc, argv, 3, given))
        return usage("options come as --name value");
    return command == "read" ? read(n, given) : bridge(n, given);
}

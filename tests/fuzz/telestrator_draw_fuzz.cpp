// "TelestratorDraw" values from any caller (HTTP, TCP, OSC, scripts): read
// as the Telestrator input reads them, and a stroke drawn onto its layer.
// A stroke keeps the caps the input holds to (its points, its pen's width).
#include "fuzz_check.h"
#include "model/api_error.h"
#include "sources/presentation/telestrator_source.h"

#include <QGuiApplication>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kvn::fuzz::check;
    kvn::TelestratorRequest request;
    try {
        request = kvn::parseTelestratorRequest(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const kvn::ApiError&) {
        return 0;  // "No points", answered to the caller
    }
    if (request.action != kvn::TelestratorAction::Stroke)
        return 0;
    const kvn::TelestratorStroke& stroke = request.stroke;
    check(!stroke.points.empty() && stroke.points.size() <= kvn::kMaxTelestratorPoints);
    check(stroke.width >= kvn::kMinTelestratorWidth && stroke.width <= kvn::kMaxTelestratorWidth);
    (void)kvn::telestratorLayer({stroke});
    return 0;
}

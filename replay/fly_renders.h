#pragma once
// Fly-through renders: the preset and calibration look-ups, the render
// request's figures and the event table's text, as pure functions beside
// the engine's operations (ReplayEngine::markFly ... flyStatusText in
// replay/fly_renders.cpp).
#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace kvn {

struct FlyCalibration;
struct FlyPreset;
struct ReplayEvent;
struct ReplayFly;

// The "flyState" texts of an event; an error is kFlyError + its reason.
inline constexpr std::string_view kFlyWaiting = "waiting";
inline constexpr std::string_view kFlyRendering = "rendering";
inline constexpr std::string_view kFlyReady = "ready";
inline constexpr std::string_view kFlyError = "error: ";

// The preset named exactly `name`, else the first whose trimmed name equals
// the trimmed `name` ignoring letter case; null when none.
const FlyPreset* findFlyPreset(const ReplayFly& fly, std::string_view name);
// The first calibration of camera number `camera` (from 1) holding 9 K,
// 9 R and 3 t values; null: the camera is not calibrated.
const FlyCalibration* flyCalibration(const ReplayFly& fly, int camera);
// The flight length a render asks for: the event's when above 0, else the
// preset's, within 0.5..20 s (a length that is no number asks for the preset's).
double flyRequestSeconds(double eventSeconds, double presetSeconds);
// The production's frame rate within 10..120.
double flyRequestFps(double frameRate);
// The event table's fly-through text; `progress` 0..1 while rendering.
QString flyStatusText(const ReplayEvent& event, std::optional<double> progress);

}  // namespace kvn

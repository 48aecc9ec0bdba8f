#pragma once
// The show fixture of the control API tests: a preset's show with inputs of
// several kinds, overlays, a list, a title and audio buses, plus the run-time
// values the engine and the outputs keep current, at a fixed moment.
#include "model/app_settings.h"
#include "model/production_state.h"
#include "model/show_fixture.h"  // readData: files of this program's data folder
#include "remote/state_xml.h"

#include <limits>
#include <string>

namespace kvn::test {

inline constexpr double kFixtureNowMs = 1700000061900.0;

inline net::XmlStateTime fixtureTime() { return {kFixtureNowMs, "2026-03-01T12:34:56.789"}; }

inline ProductionState fixtureShow()
{
    ProductionState show;
    from_json(parseJson(readData("show.json")), show);
    auto& inputs = show.inputs;
    inputs[1].audio.meterF1 = 0.00001;
    inputs[1].audio.meterF2 = -0.3;
    inputs[3].audio.meterF1 = std::numeric_limits<double>::quiet_NaN();
    inputs[3].audio.meterF2 = 0.123456789;
    show.audio.master.meterF1 = 0.5;
    show.audio.master.meterF2 = 0.25;
    show.audio.buses.A.meterF1 = 0.75;
    show.audio.buses.A.meterF2 = 1e15;
    show.outputsStatus.recording = true;
    show.outputsStatus.recordingStart = kFixtureNowMs - 61900;
    show.outputsStatus.streaming = {false, false, true, false, false};
    show.outputsStatus.multiCorder = true;
    return show;
}

// Buses A and C play on a device; B is "None", D has no device.
inline AppSettings fixtureSettings()
{
    AppSettings settings;
    settings.audioOutputs.buses.A.device = "default";
    settings.audioOutputs.buses.B.device = "None";
    settings.audioOutputs.buses.C.device = "Speakers (USB)";
    settings.audioOutputs.buses.D.device = "";
    return settings;
}

inline std::string fixtureXml() { return net::stateXml(fixtureShow(), fixtureSettings(), fixtureTime()); }

}  // namespace kvn::test

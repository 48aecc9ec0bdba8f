#pragma once
// The show fixture of the control API tests: a preset's show with inputs of
// several kinds, overlays, a list, a title and audio buses, plus the run-time
// values the engine and the outputs keep current (outputs status, meter
// levels), at a fixed moment.
#include "model/app_settings.h"
#include "model/production_state.h"
#include "model/show_fixture.h"  // readData: files of this program's data folder
#include "remote/state_xml.h"

#include <array>
#include <limits>
#include <string>

namespace kvn::test {

inline constexpr double kFixtureNowMs = 1700000061900.0;

inline ProductionState fixtureShow()
{
    ProductionState show;
    from_json(parseJson(readData("show.json")), show);
    show.outputsStatus.recording = true;
    show.outputsStatus.recordingStart = kFixtureNowMs - 61900;
    show.outputsStatus.streaming = {false, false, true, false, false};
    show.outputsStatus.multiCorder = true;
    return show;
}

// The meter levels of the moment: inputs 2 and 4, the master and bus A.
inline net::MeterReader fixtureMeters()
{
    const ProductionState show = fixtureShow();
    const std::string second = show.inputs[1].key;
    const std::string fourth = show.inputs[3].key;
    return {.input = [second, fourth](const std::string& key) -> net::MeterLevels {
                if (key == second)
                    return {0.00001, -0.3};
                if (key == fourth)
                    return {std::numeric_limits<double>::quiet_NaN(), 0.123456789};
                return {};
            },
            .bus = [](AudioBusId bus) -> net::MeterLevels {
                if (bus == AudioBusId::Master)
                    return {0.5, 0.25};
                if (bus == AudioBusId::A)
                    return {0.75, 1e15};
                return {};
            }};
}

inline net::XmlStateTime fixtureTime() { return {kFixtureNowMs, "2026-03-01T12:34:56.789", fixtureMeters()}; }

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

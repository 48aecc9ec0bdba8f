// The Auto Director on the process engine, its three named functions, its
// status document and the AUTO badge.
#include "engine/engine.h"
#include "engine/switcher.h"
#include "model/function_registry.h"
#include "model/store.h"
#include "production/automation/autodirector.h"
#include "production/automation/automation.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace kvn::automation {

namespace {

// Binds the director to the process engine and reports its state outward. The single instance is
// built with a probe whose four calls all go to the engine, so the director itself holds no engine
// reference. Named functions are passed to handleFunction on the director they were made for. The
// status document and the badge only read the director's public fields, so they show what the last
// tick or edit left there.
constexpr NamedFunctionRow kAdFunctions[] = {
    {"AutoDirectorOn", "Turn the Auto Director (voice-activated camera switching) on."},
    {"AutoDirectorOff", "Turn the Auto Director off."},
    {"AutoDirectorOnOff", "Toggle the Auto Director on or off."},
};

const std::string kMainMix = "main";

}  // namespace

AdProbe engineAdProbe()
{
    // Each callback looks the engine up when it is called, not when the probe is built, so making
    // a probe does not touch the engine.
    AdProbe probe;
    probe.inputLevel = [](const std::string& key) { return inputLevel(Engine::instance(), key); };
    probe.cut = [](const std::string& key) { Engine::instance().switcher().cut(kMainMix, key); };
    probe.transition = [](const std::string& effect, double ms, const std::string& key) {
        Engine::instance().switcher().transition(kMainMix, effect, ms, key);
    };
    // A null run means that no transition is in progress on the main mix.
    probe.transitionRunning = [] { return Engine::instance().switcher().run(kMainMix) != nullptr; };
    return probe;
}

AutoDirector& AutoDirector::instance()
{
    static AutoDirector director(Store::instance(), engineAdProbe());
    return director;
}

std::vector<FunctionRegistration> autoDirectorFunctions(AutoDirector& director)
{
    // The callback keeps a reference to the director, so the registrations must not outlive it.
    return namedFunctions(kAdFunctions, [&director](const std::string& name) { director.handleFunction(name); });
}

std::string autoDirectorStatusJson(const AutoDirector& director)
{
    const Store& store = director.store();
    const std::string program = director.currentOutput();
    const int onAir = director.onAirRow();
    Json rows = Json::array();
    for (std::size_t i = 0; i < director.config.rows.size(); ++i) {
        const AdRow& row = director.config.rows[i];
        // rowStates can be shorter than the configured rows. A row without a state is reported at
        // -120 dB and not speaking.
        const bool known = i < director.rowStates.size();
        // Rounds to a tenth of a dB: -37.46 becomes -374.6, then -375, and is reported as -37.5.
        const double level = known ? std::round(director.rowStates[i].smoothed * 10.0) / 10.0 : -120.0;
        rows.push_back({{"mic", row.mic},
                        {"micTitle", inputLabel(store, row.mic).toStdString()},
                        {"camera", row.camera},
                        {"cameraTitle", inputLabel(store, row.camera).toStdString()},
                        {"threshold", row.threshold},
                        {"priority", row.priority},
                        {"enabled", row.enabled},
                        {"level", level},
                        {"speaking", known && director.rowStates[i].speaking},
                        {"onAir", int(i) == onAir}});
    }
    return dumpJson(Json{{"active", director.config.active},
                {"program", program},
                {"programTitle", inputLabel(store, program).toStdString()},
                {"target", director.target},
                {"reason", director.reason.toStdString()},
                {"status", director.status.toStdString()},
                {"switches", director.switches},
                {"mode", director.config.mode},
                {"wide", director.config.wide},
                {"rows", std::move(rows)}});
}

void paintAutoBadge(const AutoDirector& director, QPainter& painter, const QRect& rect, bool isOutput)
{
    if (!isOutput || !director.config.active)
        return;
    // The pause is recognised by the start of the status text, so rewording that status also
    // changes the badge.
    const bool override = director.status.startsWith(QStringLiteral("Manual override"));
    QFont font = painter.font();
    // A twentieth of the monitor's height, kept within 9 to 16 pixels: a height of 240 gives 12,
    // 100 gives 9 and 720 gives 16.
    font.setPixelSize(std::clamp(rect.height() / 20, 9, 16));
    font.setWeight(QFont::Bold);
    const QFontMetrics metrics(font);
    const QString text = override ? QStringLiteral("AUTO \u2016") : QStringLiteral("AUTO");
    const QRect box(rect.left() + 8, rect.top() + 8, metrics.horizontalAdvance(text) + 14, metrics.height() + 4);
    // The caller's painter gets its font, pen and brush back at restore. The early return above
    // comes before the save, so the pair stays balanced.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(override ? QColor(180, 120, 0, 220) : QColor(0, 120, 0, 220));
    painter.drawRoundedRect(box, 3, 3);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

}  // namespace kvn::automation

// The Scoreboard Controller's panel texts and styles.
#include "production/presenter/score_panel_texts.h"

#include "production/presenter/score_draw.h"

#include <QStringList>

namespace kvn::presenter {

// Builds the label texts and Qt style sheets of the controller's panels from a score record and
// its sport preset. Nothing is kept between calls, so a caller asks again after the record
// changes. Functions that take both arguments expect the preset to belong to params.sport, because
// some choices look at the preset's flags and others at the sport's name.
QString teamLabelText(const Team& team)
{
    return QString::fromStdString(team.name.empty() ? team.shortName : team.name).toUpper();
}

QString teamLabelStyle(const Team& team, bool home)
{
    // The invalid QColor given as fallback marks a colour that does not parse, so background and
    // text can each get their own replacement below.
    const QColor colour = colorOr(team.colour, QColor());
    const QColor text = colorOr(team.textColour, QColor());
    const QString background = colour.isValid() ? colour.name() : (home ? "#c62828" : "#1565c0");
    QString foreground = "#ffffff";
    if (text.isValid())
        foreground = text.name();
    else if (colour.isValid() && isLight(colour))
        foreground = "#101418";
    return QStringLiteral("font-size:20px;font-weight:800;padding:4px;background:%1;color:%2;").arg(background, foreground);
}

QString sideSubLine(const ScoreParams& params, const SportPreset& preset, bool home)
{
    const Team& team = home ? params.home : params.away;
    QStringList parts;
    if (preset.tennis) {
        parts << QStringLiteral("Games %1").arg(team.games) << QStringLiteral("Sets %1").arg(team.sets);
    } else if (preset.sets) {
        parts << QStringLiteral("%1 %2").arg(params.sport == "Esports" ? "Maps" : "Sets").arg(team.sets);
    }
    // For a volleyball home side with one set won after 25:20 and 22:25, the line reads "Sets 1
    // (25 22)".
    if (preset.sets && !params.history.empty()) {
        QStringList values;
        for (const SetScore& set : params.history)
            values << QString::number(home ? set.home : set.away);
        parts << "(" + values.join(' ') + ")";
    }
    return parts.join(QStringLiteral("   "));
}

bool fourScoreButtons(const ScoreParams& params)
{
    return params.sport == "Basketball" || params.sport == "Generic";
}

QString firstScoreButtonText(const ScoreParams& params, const SportPreset& preset)
{
    // Tested by name first: the Esports preset has neither the tennis nor the volley flag and
    // would otherwise read "Goal  +1".
    if (params.sport == "Esports")
        return QStringLiteral("Round  +1");
    if (preset.tennis)
        return QStringLiteral("Point");
    if (preset.volley)
        return QStringLiteral("Point  +1");
    return fourScoreButtons(params) ? QStringLiteral("+1") : QStringLiteral("Goal  +1");
}

QString clockDisplayStyle(bool countDown, double clockMs, bool running)
{
    // Expiry wins over running, so a countdown at 0 that still runs is red inside a green border.
    const char* colour = countDown && clockMs <= 0 ? "#FF3B30" : running ? "#7CFC7C" : "#FFFFFF";
    return QStringLiteral("font-family:Menlo,Consolas,monospace;font-size:64px;font-weight:700;color:%1;"
                          "background:#000;border:1px solid %2;")
        .arg(colour, running ? "#189618" : "#2A323B");
}

QString periodLabelStyle(const ScoreParams& params)
{
    return QStringLiteral("font-size:22px;font-weight:800;color:%1;").arg(colorOr(params.accent, QColor(0xF5, 0xB4, 0x00)).name());
}

QString controllerInfoLine(const ScoreParams& params, const SportPreset& preset)
{
    QString line = QString::fromStdString(preset.label) + "  ·  " + layoutName(params.layout);
    // The length is formatted as a countdown without tenths for either direction; params.countDown
    // picks only the words.
    if (preset.clock)
        line += QStringLiteral("  ·  %1 × %2 %3")
                    .arg(params.periods)
                    .arg(clockText(params.lengthMs, true, false), params.countDown ? "count down" : "count up");
    if (preset.sets)
        line += QStringLiteral("  ·  best of %1").arg(params.bestOf);
    return line;
}

}  // namespace kvn::presenter

// The texts and numbers made from a scoreboard record: points, periods,
// clocks, layouts and the published team object.
#include "production/presenter/score_model.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace kvn::presenter {

namespace {

// Clock values beyond a few thousand years are saved nonsense; clamped so
// that the minutes fit in 64 bits.
constexpr double kMaxClockMs = 1e14;

// Brings a clock reading into 0..kMaxClockMs before ceilOf or clockText turns it into a 64-bit
// integer; that conversion is undefined for a double out of range.
double clockValue(double ms)
{
    if (!(ms > 0))
        return 0;  // also NaN
    return std::min(ms, kMaxClockMs);
}

// Rounds up, but forgives floating-point noise: 12.0000001 gives 12, not 13, while 12.1 still
// gives 13.
std::int64_t ceilOf(double x) { return std::int64_t(std::ceil(x - 0.000001)); }

// 47 tenths become "4.7". Callers pass counts made from clockValue, so the remainder is never
// negative.
QString tenthsText(std::int64_t tenths) { return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10); }

}  // namespace

// Tennis shows the point count in its own words and other sports the plain score. In a tie-break
// the points are counted 1, 2, 3, so the word table is bypassed.
QString pointsText(const ScoreParams& params, bool home)
{
    const Team& team = home ? params.home : params.away;
    if (params.sport != "Tennis")
        return QString::number(team.score);
    if (params.tiebreak)
        return QString::number(team.points);
    static const char* const kPoints[] = {"0", "15", "30", "40", "AD"};
    // The clamp keeps the index inside the five entries: a saved 7 shows "AD" and a negative count
    // "0".
    return QString::fromLatin1(kPoints[std::clamp(team.points, 0, 4)]);
}

// Raw counters are published next to "display", the text from pointsText, so a tennis reader gets
// "40" there and 3 under "points".
Json teamState(const ScoreParams& params, bool home)
{
    const Team& team = home ? params.home : params.away;
    return Json{
        {"name", team.name},
        {"short", team.shortName},
        {"colour", team.colour},
        {"textColour", team.textColour},
        {"score", team.score},
        {"display", pointsText(params, home).toStdString()},
        {"fouls", team.fouls},
        {"timeouts", team.timeouts},
        {"penalties", team.penalties},
        {"sets", team.sets},
        {"games", team.games},
        {"points", team.points},
    };
}

// 1ST, 2ND, 3RD, then TH. 11 to 13 are tested on the last two digits, so 21 gives 21ST but 111
// gives 111TH.
QString ordinal(int n)
{
    const int last2 = std::abs(n % 100);
    const int last = std::abs(n % 10);
    const char* suffix = "TH";
    if (last2 < 11 || last2 > 13) {
        if (last == 1)
            suffix = "ST";
        else if (last == 2)
            suffix = "ND";
        else if (last == 3)
            suffix = "RD";
    }
    return QString::number(n) + QLatin1String(suffix);
}

QString periodText(const ScoreParams& params, bool longForm)
{
    const int b = std::max(params.period, 1);
    // Widened to 64 bits before subtracting, so extreme saved values cannot overflow. Period 5 of
    // 4 gives k = 1, the first overtime; k <= 0 is regular time.
    const std::int64_t k = std::int64_t(b) - params.periods;  // > 0: overtime period k
    const std::string& sport = params.sport;
    const QString bText = QString::number(b);
    const QString kText = QString::number(k);
    if (sport == "Volleyball" || sport == "Tennis")
        return QStringLiteral("SET ") + bText;
    if (sport == "Esports")
        return QStringLiteral("MAP ") + bText;
    if (sport == "Football" || sport == "Handball") {
        if (k <= 0)
            return longForm ? ordinal(b) + QStringLiteral(" HALF") : bText + QStringLiteral("H");
        // With two halves, football periods 3 and 4 are ET1 and ET2, and from period 5 on it is
        // penalties. Handball has no such step and goes on to ET3.
        if (sport == "Football" && k > 2)
            return longForm ? QStringLiteral("PENALTIES") : QStringLiteral("PEN");
        return longForm ? QStringLiteral("EXTRA TIME ") + kText : QStringLiteral("ET") + kText;
    }
    if (sport == "Ice Hockey") {
        if (k <= 0)
            return longForm ? ordinal(b) + QStringLiteral(" PERIOD") : ordinal(b);
        if (k == 1)
            return longForm ? QStringLiteral("OVERTIME") : QStringLiteral("OT");
        return longForm ? QStringLiteral("SHOOTOUT") : QStringLiteral("SO");
    }
    if (k <= 0) {
        if (sport == "Basketball")
            return longForm ? ordinal(b) + QStringLiteral(" QUARTER") : QStringLiteral("Q") + bText;
        return longForm ? QStringLiteral("PERIOD ") + bText : QStringLiteral("P") + bText;
    }
    if (k == 1)
        return longForm ? QStringLiteral("OVERTIME") : QStringLiteral("OT");
    return longForm ? QStringLiteral("OVERTIME ") + kText : QStringLiteral("OT") + kText;
}

// The highest period number: best-of for sports played in sets, otherwise the regular periods plus
// the sport's extras. Football with 2 halves gives 5, which periodText calls PEN.
int maxPeriods(const ScoreParams& params)
{
    const int extra = params.sport == "Football" ? 3 : params.sport == "Ice Hockey" ? 2 : 4;
    if (sportPreset(params).sets)
        return std::max(params.bestOf, 1);
    return int(std::clamp<std::int64_t>(std::int64_t(params.periods) + extra, 1, INT_MAX));
}

// The clock reading at which period n begins. A countdown starts each period at its full length; a
// count-up runs on. With two 45-minute halves, period 2 starts at 2,700,000 ms and period 3 at
// 5,400,000 ms.
double periodStart(const ScoreParams& params, int n)
{
    if (params.countDown)
        return n > params.periods ? params.otLengthMs : params.lengthMs;
    if (params.lengthMs <= 0)
        return 0;
    if (n > params.periods)
        return (double(n) - params.periods - 1) * params.otLengthMs + double(params.periods) * params.lengthMs;
    return (double(n) - 1) * params.lengthMs;
}

// The reading at which a count-up period is over, or -1 when there is none: a countdown, or
// periods without a length.
double periodEnd(const ScoreParams& params, int n)
{
    if (params.countDown || params.lengthMs <= 0)
        return -1;
    return periodStart(params, n) + (n > params.periods ? params.otLengthMs : params.lengthMs);
}

QString clockText(double ms, bool countDown, bool tenths)
{
    const double m = clockValue(ms);
    if (countDown && tenths && m < 60000) {
        const std::int64_t t = ceilOf(m / 100);
        // Rounding up can reach a full minute: 59,950 ms is 600 tenths, shown as "1:00" rather
        // than "60.0".
        return t >= 600 ? QStringLiteral("1:00") : tenthsText(t);
    }
    // A countdown rounds up, so it reads 0:00 only once time has run out; a count-up shows
    // completed seconds. 59,400 ms is "1:00" counting down and "00:59" counting up.
    const std::int64_t s = countDown ? ceilOf(m / 1000) : std::int64_t(std::floor(m / 1000 + 0.000001));
    const QString seconds = QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
    if (countDown)
        return QString::number(s / 60) + QLatin1Char(':') + seconds;
    return QStringLiteral("%1").arg(s / 60, 2, 10, QLatin1Char('0')) + QLatin1Char(':') + seconds;
}

// Tenths appear below five seconds: 5,000 ms shows "5", 4,950 ms "5.0" and 0 just "0".
QString shotClockText(double ms)
{
    const double m = clockValue(ms);
    if (m > 0 && m < 5000)
        return tenthsText(ceilOf(m / 100));
    return QString::number(ceilOf(m / 1000));
}

// An unknown layout id gets the compact name.
QString layoutName(const std::string& layout)
{
    if (layout == "Bar")
        return QStringLiteral("Bottom Bar");
    if (layout == "Full")
        return QStringLiteral("Full Screen");
    return QStringLiteral("Compact Bug (top left)");
}

}  // namespace kvn::presenter

/*
 * Works out the string a title field shows, from the title's state, the data sources and two
 * clocks: a millisecond count for the countdown and a QDateTime for date placeholders. fieldText()
 * sets the precedence: the countdown's text first, then a bound cell, then the field's own value,
 * with placeholders in text fields expanded last. countdownText(), clockText() and countdownLook()
 * share elapsedAt(), so text and colour agree when given the same `now`.
 */
#include "titles/field_text.h"

#include "model/date_time_format.h"
#include "model/production_state.h"
#include "model/data_source.h"
#include "model/title_state.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace kvn {
namespace {

// `elapsed` holds the time gathered before the current run. With startedAt 10000, elapsed 3000 and
// now 12000 the result is 5000. While paused or stopped the stored value stands still.
double elapsedAt(const TitleCountdown& c, double now)
{
    return c.running && !c.paused ? now - c.startedAt + c.elapsed : c.elapsed;
}

std::string formatOf(const TitleCountdown& c) { return c.format.empty() ? "HH:mm:ss" : c.format; }

double fraction(double v) { return v - std::floor(v); }

bool isCountNegative(const std::string& atZero) { return atZero == "Count Negative" || atZero == "Count Negative + Blink"; }

void replaceFirst(std::string& text, std::string_view token, const std::string& value)
{
    if (const auto at = text.find(token); at != std::string::npos)
        text.replace(at, token.size(), value);
}

// The leading integer of a text (after blanks and a sign); 1 without digits.
long long leadingInteger(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    bool any = false;
    // The bound on `value` ends the loop before a long run of digits could overflow; digits after
    // that are ignored.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 1000000000) {
        value = value * 10 + (text[i++] - '0');
        any = true;
    }
    return !any ? 1 : negative ? -value : value;
}

}  // namespace

// Finds the source, table, row and column in turn. A step that fails returns none, and fieldText()
// then shows the field's own value.
std::optional<std::string> resolveBinding(const std::vector<DataSource>& sources, const DataSourceBinding& binding)
{
    const auto source = std::find_if(sources.begin(), sources.end(), [&](const DataSource& s) { return s.id == binding.id; });
    if (source == sources.end())
        return std::nullopt;
    const DataTable* table = nullptr;
    for (const DataTable& t : source->tables)
        if (t.name == binding.table) {
            table = &t;
            break;
        }
    // A table name that matches nothing falls back on the source's selected table, if that index
    // is in range.
    if (!table && source->selectedTable >= 0 && std::size_t(source->selectedTable) < source->tables.size())
        table = &source->tables[std::size_t(source->selectedTable)];
    if (!table)
        return std::nullopt;
    long long row = source->selectedRow;
    // Rows are 1-based in the binding: "3" reads index 2. "0", negative numbers and text without
    // digits all read the first row.
    if (!binding.row.empty() && binding.row != "Selected")
        row = std::max(leadingInteger(binding.row) - 1, 0LL);
    if (row < 0 || std::size_t(row) >= table->rows.size())
        return std::nullopt;
    std::size_t column = 0;
    if (!binding.column.empty() && binding.column != "Auto") {
        const auto it = std::find(table->columns.begin(), table->columns.end(), binding.column);
        if (it == table->columns.end())
            return std::nullopt;
        column = std::size_t(it - table->columns.begin());
    }
    const auto& cells = table->rows[std::size_t(row)];
    // A row shorter than the column list gives an empty cell, not a failure, so the format's other
    // text still shows.
    const std::string cell = column < cells.size() ? cells[column] : std::string();
    std::string value = binding.format.empty() ? "{0}" : binding.format;
    // The search goes on after the inserted cell, so a cell that itself contains "{0}" is not
    // expanded again and the loop ends. "{0} pts" with the cell "12" gives "12 pts".
    for (std::size_t at = value.find("{0}"); at != std::string::npos; at = value.find("{0}", at + cell.size()))
        value.replace(at, 3, cell);
    return value;
}

namespace titles {

std::string formatDuration(double ms, const std::string& format)
{
    // Part seconds are dropped and negative times become 0.
    const long long s = std::max(0LL, (long long)std::floor(ms / 1000));
    std::string out = format;
    // Hours do not wrap at 24. 3723500 ms is 3723 s and gives "01:02:03"; the format "mm:ss" shows
    // only "02:03" for it, as minutes are always taken within the hour.
    replaceFirst(out, "HH", zeroPad(s / 3600, 2));
    replaceFirst(out, "mm", zeroPad((s % 3600) / 60, 2));
    replaceFirst(out, "ss", zeroPad(s % 60, 2));
    return out;
}

std::string formatDate(const QDateTime& moment, const std::string& format) { return formatDateTimeAt(moment, format); }

std::string countText(const TitleCountdown& c, double t, const std::string& format)
{
    // A reverse countdown shows the time gone by and ignores the duration.
    if (c.reverse)
        return formatDuration(t, format);
    // With a duration of 10000 and t 12500 this gives "-00:00:02". The other modes hold at zero
    // once the duration has passed.
    if (isCountNegative(c.atZero) && t > c.duration)
        return "-" + formatDuration(t - c.duration, format);
    return formatDuration(std::max(c.duration - t, 0.0), format);
}

std::optional<std::string> countdownText(const TitleCountdown& c, double now)
{
    const std::string format = formatOf(c);
    if (!c.running) {
        // When stopped, the zero option wins even over time already counted; clockText() tests the
        // elapsed time first instead.
        if (c.displayZeroWhenStopped)
            return formatDuration(0, format);
        // Stopped and untouched: none lets fieldText() show the field's normal value.
        if (c.elapsed == 0)
            return std::nullopt;
        return countText(c, c.elapsed, format);
    }
    return countText(c, elapsedAt(c, now), format);
}

std::string clockText(const TitleCountdown& c, double now)
{
    const std::string format = formatOf(c);
    if (c.running)
        return countText(c, elapsedAt(c, now), format);
    if (c.elapsed != 0)
        return countText(c, c.elapsed, format);
    return formatDuration(c.displayZeroWhenStopped ? 0 : c.duration, format);
}

CountdownLook countdownLook(const TitleCountdown& c, double now)
{
    CountdownLook look;
    if (!c.running)
        return look;
    // Seconds left, negative once past the end. It is reckoned the same way for a reverse
    // countdown.
    const double left = (c.duration - elapsedAt(c, now)) / 1000;
    if (left > 0) {
        // The blink period is tested first and so wins over the warning. With blink 5 and warn 10,
        // 7 s left takes the warning colour; 4.7 s takes the blink colour and shows, 4.3 s hides.
        if (c.blinkSeconds > 0 && left <= c.blinkSeconds) {
            look.colour = c.blinkColour;
            look.hidden = !c.paused && fraction(left) < 0.5;
        } else if (c.warnSeconds > 0 && left <= c.warnSeconds) {
            look.colour = c.warnColour;
        }
        return look;
    }
    // At zero without a blink period, "Stop at Zero" keeps the warning colour, or no override if
    // there is no warning period. Other cases take the blink colour.
    if (c.blinkSeconds <= 0 && c.atZero == "Stop at Zero")
        look.colour = c.warnSeconds > 0 ? c.warnColour : std::string();
    else
        look.colour = c.blinkColour;
    // Past zero the text shows for the first half of each second and hides for the second, so it
    // is visible at the moment zero is reached.
    if ((c.atZero == "Blink" || c.atZero == "Count Negative + Blink") && !c.paused)
        look.hidden = fraction(-left) >= 0.5;
    return look;
}

std::string expandDateTokens(const std::string& text, const QDateTime& now)
{
    if (text.find("{0:") == std::string::npos)
        return text;
    static const QRegularExpression timeOfDay(QStringLiteral("(\\d+):(\\d+)\\s*(AM|PM)?"),
                                              QRegularExpression::CaseInsensitiveOption);
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = text.find("{0:", pos);
        if (open == std::string::npos) {
            out += text.substr(pos);
            break;
        }
        const std::size_t close = text.find('}', open + 3);
        if (close == std::string::npos) {
            // A placeholder that is never closed stays in the text as typed, with everything after
            // it.
            out += text.substr(pos);
            break;
        }
        out += text.substr(pos, open - pos);
        const std::string inner = text.substr(open + 3, close - open - 3);
        const std::size_t bar = inner.find('|');
        // "{0:}" and "{0:|...}" hold no date format or time and are copied unchanged.
        if (inner.empty() || inner[0] == '|') {
            out += text.substr(open, close - open + 1);
        } else if (bar == std::string::npos) {
            out += formatDate(now, inner);
        } else if (bar + 1 == inner.size()) {
            out += formatDate(now, inner.substr(0, bar));
        } else {
            // If no time is found before the bar, the target stays `now` and the duration shown is
            // zero.
            QDateTime target = now;
            const auto m = timeOfDay.match(QString::fromStdString(inner.substr(0, bar)));
            if (m.hasMatch()) {
                // \d+ matches any number of digits; six are kept so that toInt() stays in range,
                // and the clamps below do the rest.
                int hour = m.captured(1).left(6).toInt();
                const int minute = std::clamp(m.captured(2).left(6).toInt(), 0, 59);
                // 12-hour times: 12 AM becomes 0, 12 PM becomes 12 and 5 PM becomes 17.
                if (!m.captured(3).isEmpty())
                    hour = hour % 12 + (m.captured(3).compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0 ? 12 : 0);
                target = QDateTime(now.date(), QTime(std::clamp(hour, 0, 23), minute, 0), now.timeSpec());
                // A time already past means tomorrow's: at 18:00, "5:30 PM" is 23 h 30 min away.
                if (target < now)
                    target = target.addDays(1);
            }
            out += formatDuration(double(now.msecsTo(target)), inner.substr(bar + 1));
        }
        pos = close + 1;
    }
    return out;
}

std::string fieldText(const TitleState& state, const TitleField& field, double now,
                      const std::vector<DataSource>& sources)
{
    // The countdown belongs to the first "Text" field, compared by address; a copy of the field
    // would never match.
    const auto first = std::find_if(state.fields.begin(), state.fields.end(), [](const TitleField& f) { return f.type == "Text"; });
    return fieldText(state, field, first != state.fields.end() && &*first == &field, now, QDateTime::currentDateTime(),
                     sources);
}

std::string fieldText(const TitleState& state, const TitleField& field, bool countdownField, double now,
                      const QDateTime& wallClock, const std::vector<DataSource>& sources)
{
    if (!field.visible)
        return {};
    if (countdownField)
        if (auto shown = countdownText(state.countdown, now))
            return *shown;
    std::string value = field.value;
    if (field.dataSource && !field.dataSource->id.empty())
        if (auto bound = resolveBinding(sources, *field.dataSource))
            value = *bound;
    // Bound cells are expanded too: resolveBinding() replaces only "{0}", so a "{0:HH:mm}" in a
    // cell or its format reaches this step intact.
    return field.type == "Text" ? expandDateTokens(value, wallClock) : value;
}

}  // namespace titles
}  // namespace kvn

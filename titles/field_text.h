#pragma once
// What a title field shows at a moment: the countdown on the first text
// field, a data-source cell through the field's binding, date and time
// placeholders ("{0:HH:mm}", "{0:5:30 PM|HH:mm:ss}"). Pure functions.
#include <QDateTime>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

struct DataSource;
struct DataSourceBinding;
struct TitleCountdown;
struct TitleField;
struct TitleState;

// The cell a binding names among `sources` (the show's data sources),
// through its format; none when any step fails.
std::optional<std::string> resolveBinding(const std::vector<DataSource>& sources, const DataSourceBinding& binding);

namespace titles {

struct CountdownLook {
    std::string colour;  // empty: no override
    bool hidden = false;
};

// `field` must be an element of `state` (the countdown field is found by
// identity); a bound field shows its cell among `sources`.
std::string fieldText(const TitleState& state, const TitleField& field, double nowMs,
                      const std::vector<DataSource>& sources);
// The same for a field the caller knows to be the countdown's or not, with
// the wall clock read once for all the fields of a title.
std::string fieldText(const TitleState& state, const TitleField& field, bool countdownField, double nowMs,
                      const QDateTime& wallClock, const std::vector<DataSource>& sources);
std::optional<std::string> countdownText(const TitleCountdown& countdown, double nowMs);
CountdownLook countdownLook(const TitleCountdown& countdown, double nowMs);
// The editor's clock: the full duration while stopped and untouched.
std::string clockText(const TitleCountdown& countdown, double nowMs);
std::string countText(const TitleCountdown& countdown, double elapsedMs, const std::string& format);
std::string expandDateTokens(const std::string& text, const QDateTime& now);
std::string formatDate(const QDateTime& moment, const std::string& format);
// The first "HH", "mm" and "ss" of the format become hours, minutes and seconds.
std::string formatDuration(double ms, const std::string& format);

}  // namespace titles
}  // namespace kvn

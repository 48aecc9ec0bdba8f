#pragma once
// What a title field shows at a moment: the countdown on the first text
// field, a data-source cell through the field's binding, date and time
// placeholders ("{0:HH:mm}", "{0:5:30 PM|HH:mm:ss}"). Pure functions.
#include <QDateTime>
#include <optional>
#include <string>

namespace kvn {

struct DataSourceBinding;
struct TitleCountdown;
struct TitleField;
struct TitleState;

// The cell a binding names, through its format; none when any step fails.
// Reads the production state of the process store: GUI thread.
std::optional<std::string> resolveBinding(const DataSourceBinding& binding);

namespace titles {

struct CountdownLook {
    std::string colour;  // empty: no override
    bool hidden = false;
};

// `field` must be an element of `state` (the countdown field is found by identity).
std::string fieldText(const TitleState& state, const TitleField& field, double nowMs);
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

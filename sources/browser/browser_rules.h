#pragma once
// The pure rules of the browser input: which address a page loads, how
// custom CSS reaches the page as literal text, and how long a recovery waits.
#include <QString>
#include <string_view>
#include <cstdint>
#include <deque>

namespace kvn {

// The address the view loads for an input's path: "about:blank" for empty
// text, for an address the address reader refuses (model/input_address.h:
// white space or a control character at an end or in its scheme, never
// trimmed) and for the engine's crashing or hanging debug pages, the
// "file:" address of an absolute path, "https://" in front of a bare host
// and path, anything else unchanged.
QString normaliseBrowserUrl(const QString& text);
// The same of an input's UTF-8 path as stored, judged before Qt's decoding
// drops a U+FEFF at its start.
QString normaliseBrowserUrl(std::string_view text);

// `css` escaped for a JavaScript template literal: backslashes doubled,
// backticks and "${" escaped, so the text stays literal style text.
QString escapeCssForTemplate(const QString& css);

// The script that puts `css` into the page's "kvn-css" style element
// (created in the head, or the document element without one).
QString cssInjectionScript(const QString& css);

// The delay before the n-th recovery within a minute (n >= 1): 500 ms
// doubled per earlier recovery, at most 30000 ms.
int recoveryDelayMs(int recentRecoveries);

// Appends `nowMs` to the recovery times, drops those more than a minute old
// and answers how many are left.
int noteRecovery(std::deque<std::int64_t>& times, std::int64_t nowMs);

// Page size limits.
inline constexpr int kMinPageSide = 16;
inline constexpr int kMaxPageWidth = 7680;
inline constexpr int kMaxPageHeight = 4320;

}  // namespace kvn

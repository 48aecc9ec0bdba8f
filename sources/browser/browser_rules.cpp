/*
 * Turns an input's address into the one to load, wraps custom CSS in a script, and spaces out
 * recoveries. noteRecovery's count is meant as recoveryDelayMs's argument; the caller owns the
 * list of times, as nothing is kept here.
 */
#include "sources/browser/browser_rules.h"

#include "model/input_address.h"

#include <QUrl>
#include <algorithm>

namespace kvn {

namespace {
// The engine's own debug pages that crash, hang or exhaust its processes.
const char* const kDangerousChromeHosts[] = {
    "crash",           "kill",
    "hang",            "shorthang",
    "gpuclean",        "gpucrash",
    "gpuhang",         "memory-exhaust",
    "memory-pressure-critical", "memory-pressure-moderate",
    "quit",            "restart",
    "browser-dcheck",  "inducebrowsercrashforrealz",
    "badcastcrash",    "crashdump",
    "webuijserror",
};

// Expects a host already in lower case, since both tests are case-sensitive. Any name containing
// "crash" matches, listed or not; the others must match exactly.
bool isDangerousChromeHost(const QString& host)
{
    if (host.contains(QLatin1String("crash")))
        return true;
    return std::any_of(std::begin(kDangerousChromeHosts), std::end(kDangerousChromeHosts),
                       [&](const char* name) { return host == QLatin1String(name); });
}
}  // namespace

QString normaliseBrowserUrl(const QString& text)
{
    // Read as the preset hold and the private-file rule read it: what they
    // refuse (white space or a control at an end or in the scheme) shows
    // nothing here either, never a trimmed page.
    if (text.isEmpty() || readInputAddress(text.toStdString()).refused())
        return QStringLiteral("about:blank");
    const QUrl url(text);
    if (url.scheme() == QLatin1String("chrome") &&
        isDangerousChromeHost(url.host(QUrl::FullyDecoded).toLower()))
        return QStringLiteral("about:blank");
    // A path is a file.
    if (text.startsWith(QLatin1Char('/')) && !text.startsWith(QLatin1String("//")))
        return QUrl::fromLocalFile(text).toString();
    if (!text.contains(QLatin1String("://")) && !text.startsWith(QLatin1String("about:")) &&
        !text.startsWith(QLatin1String("data:")) && !text.startsWith(QLatin1String("file:")))
        return QStringLiteral("https://") + text;
    return text;
}

QString normaliseBrowserUrl(std::string_view text)
{
    if (readInputAddress(text).refused())
        return QStringLiteral("about:blank");
    return normaliseBrowserUrl(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

QString escapeCssForTemplate(const QString& css)
{
    QString out = css;
    // Backslashes go first: done last, this would double the ones added below, and an escaped
    // backtick would end the literal again.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('`'), QLatin1String("\\`"));
    out.replace(QLatin1String("${"), QLatin1String("\\${"));
    return out;
}

QString cssInjectionScript(const QString& css)
{
    // The element is found again by its id, so a second run replaces the earlier style, and empty
    // CSS clears it.
    return QStringLiteral(
               "(function(){var e=document.getElementById('kvn-css');"
               "if(!e){e=document.createElement('style');e.id='kvn-css';"
               "(document.head||document.documentElement).appendChild(e);}"
               "e.textContent=`%1`;})();")
        .arg(escapeCssForTemplate(css));
}

int recoveryDelayMs(int recentRecoveries)
{
    // 1 gives 500 ms, 2 gives 1000, 6 gives 16000, and 7 gives 32000, cut to 30000. The clamp
    // keeps larger counts from overflowing the shift and treats 0 as 1.
    const int shift = std::clamp(recentRecoveries - 1, 0, 6);
    return std::min(500 << shift, 30000);
}

int noteRecovery(std::deque<std::int64_t>& times, std::int64_t nowMs)
{
    times.push_back(nowMs);
    // Relies on times that never run backwards, so the oldest is in front. With 0 and 30000 stored
    // and 61000 added, 0 is dropped and the answer is 2; an entry exactly 60000 ms old stays.
    while (!times.empty() && nowMs - times.front() > 60000)
        times.pop_front();
    return std::max<int>(1, static_cast<int>(times.size()));
}

}  // namespace kvn

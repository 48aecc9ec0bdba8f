#include "sources/url_redaction.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QString>
#include <array>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <mutex>
#include <vector>

namespace kvn {

namespace {

constexpr std::array kSecretQueryKeys = {"passphrase", "streamid"};
constexpr std::string_view kMask = "***";

bool isSecretKey(std::string_view key)
{
    const QString k = QString::fromUtf8(key.data(), qsizetype(key.size()));
    for (const char* secret : kSecretQueryKeys)
        if (k.compare(QLatin1String(secret), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// "user:password@" in the authority becomes "user:***@".
std::string redactUserInfo(std::string_view head)
{
    const std::size_t scheme = head.find("://");
    const std::size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
    const std::size_t end = head.find('/', start);
    const std::string_view authority = head.substr(start, end == std::string_view::npos ? end : end - start);
    const std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos)
        return std::string(head);
    const std::size_t colon = authority.substr(0, at).find(':');
    if (colon == std::string_view::npos)
        return std::string(head);
    std::string out(head.substr(0, start + colon + 1));
    out += kMask;
    out += head.substr(start + at);
    return out;
}

}  // namespace

std::string redactUrl(std::string_view url)
{
    const std::size_t query = url.find('?');
    std::string out = redactUserInfo(url.substr(0, query));
    if (query == std::string_view::npos)
        return out;
    out += '?';
    std::string_view rest = url.substr(query + 1);
    bool first = true;
    while (true) {
        const std::size_t amp = rest.find('&');
        const std::string_view item = rest.substr(0, amp);
        if (!first)
            out += '&';
        first = false;
        const std::size_t eq = item.find('=');
        if (eq != std::string_view::npos && isSecretKey(item.substr(0, eq))) {
            out += item.substr(0, eq + 1);
            out += kMask;
        } else {
            out += item;
        }
        if (amp == std::string_view::npos)
            break;
        rest = rest.substr(amp + 1);
    }
    return out;
}

namespace {
bool endsAddress(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\'' || c == '"' || c == '<' || c == '>'; }
bool schemeChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }

void filteredFfmpegLog(void* context, int level, const char* format, va_list args)
{
    if (level > av_log_get_level())
        return;
    thread_local int printPrefix = 1;
    char line[4096];
    av_log_format_line2(context, level, format, args, line, sizeof line, &printPrefix);
    const std::string shown = maskSecrets(redactAddresses(line));
    std::fputs(shown.c_str(), stderr);
}
}  // namespace

std::string redactAddresses(std::string_view text)
{
    std::string out;
    std::size_t done = 0;
    for (std::size_t at = text.find("://"); at != std::string_view::npos; at = text.find("://", at + 3)) {
        std::size_t start = at;
        while (start > done && schemeChar(text[start - 1]))
            --start;
        if (start == at)
            continue;
        std::size_t end = at + 3;
        while (end < text.size() && !endsAddress(text[end]))
            ++end;
        out += text.substr(done, start - done);
        out += redactUrl(text.substr(start, end - start));
        done = end;
        at = end - 3;
    }
    out += text.substr(done);
    return out;
}

namespace {
std::mutex secretsMutex;
std::vector<std::string>& secrets()
{
    static std::vector<std::string> list;
    return list;
}
}  // namespace

void rememberSecret(const std::string& secret)
{
    if (secret.size() < 4)
        return;
    std::lock_guard lock(secretsMutex);
    if (std::find(secrets().begin(), secrets().end(), secret) == secrets().end())
        secrets().push_back(secret);
}

std::string maskSecrets(std::string text)
{
    std::lock_guard lock(secretsMutex);
    for (const std::string& secret : secrets())
        for (std::size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 4))
            text.replace(at, secret.size(), "****");
    return text;
}

void installFfmpegLogFilter()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(filteredFfmpegLog); });
}

}  // namespace kvn

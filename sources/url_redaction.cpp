/*
 * Hides secrets in text in two ways: by the shape of an address, and by exact texts remembered
 * earlier. For the first, addresses are found within a sentence and each has its RTMP stream name
 * masked, then its other secrets; FFmpeg's log lines take this path once the filter is installed.
 * For the second, remembering and masking share one list behind a mutex.
 */
#include "sources/url_redaction.h"

#include "model/address_secrets.h"
#include "sources/frame_size_limit.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QString>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <mutex>
#include <vector>

namespace kvn {

std::string maskRtmpStreamName(std::string_view url)
{
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return std::string(url);
    // Lowercased so that a scheme in capitals matches; the prefix test also takes rtmps and rtmpt.
    const std::string name = QString::fromUtf8(url.data(), qsizetype(scheme)).toLower().toStdString();
    if (!name.starts_with("rtmp"))
        return std::string(url);
    const std::size_t app = url.find('/', scheme + 3);
    const std::size_t stream = app == std::string_view::npos ? app : url.find('/', app + 1);
    if (stream == std::string_view::npos || stream + 1 >= url.size())
        return std::string(url);
    return std::string(url.substr(0, stream + 1)) + "****";
}

std::string redactUrl(std::string_view url)
{
    return maskAddressSecrets(maskRtmpStreamName(url), QuerySecrets::Stream);
}

namespace {
bool endsAddress(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\'' || c == '"' || c == '<' || c == '>'; }
// isalnum is undefined for negative values, hence the cast.
bool schemeChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }

void filteredFfmpegLog(void* context, int level, const char* format, va_list args)
{
    noteFfmpegMessage(format, args);  // a refused picture size, named where the open fails
    if (level > av_log_get_level())
        return;
    // FFmpeg may log one line in pieces; this remembers, per thread, whether the next piece starts
    // a line and needs the prefix.
    thread_local int printPrefix = 1;
    char line[4096];
    av_log_format_line2(context, level, format, args, line, sizeof line, &printPrefix);
    const std::string shown = redactAddresses(line);
    std::fputs(shown.c_str(), stderr);
}
}  // namespace

std::string redactAddresses(std::string_view text)
{
    std::string out;
    std::size_t done = 0;
    for (std::size_t at = text.find("://"); at != std::string_view::npos; at = text.find("://", at + 3)) {
        std::size_t start = at;
        // Walks back over the scheme, but not into text already copied out.
        while (start > done && schemeChar(text[start - 1]))
            --start;
        if (start == at)
            continue;
        std::size_t end = at + 3;
        while (end < text.size() && !endsAddress(text[end]))
            ++end;
        // Punctuation after an address belongs to the sentence ("...: refused").
        while (end > at + 3 && std::string_view(":,;.)!?").find(text[end - 1]) != std::string_view::npos)
            --end;
        out += text.substr(done, start - done);
        out += redactUrl(text.substr(start, end - start));
        done = end;
        // The loop adds 3, so the next search begins at end: with end 20, at becomes 17 and the
        // search starts at 20.
        at = end - 3;
    }
    out += text.substr(done);
    return out;
}

namespace {

// The secrets remembered so far, longest first, so that one holding another
// is masked whole.
struct RememberedSecrets {
    std::mutex mutex;
    std::vector<std::string> texts;
};

RememberedSecrets& rememberedSecrets()
{
    static RememberedSecrets secrets;
    return secrets;
}

}  // namespace

void rememberSecret(std::string_view secret)
{
    if (secret.empty())
        return;
    RememberedSecrets& secrets = rememberedSecrets();
    std::lock_guard lock(secrets.mutex);
    if (std::find(secrets.texts.begin(), secrets.texts.end(), secret) != secrets.texts.end())
        return;
    secrets.texts.emplace_back(secret);
    // With "abc" masked before "abcdef", the longer secret would become ***def and its tail would
    // show.
    std::stable_sort(secrets.texts.begin(), secrets.texts.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

std::string maskSecrets(std::string_view text)
{
    std::string out(text);
    RememberedSecrets& secrets = rememberedSecrets();
    std::lock_guard lock(secrets.mutex);
    // The search resumes past the three asterisks; a secret of one asterisk would otherwise match
    // its own mask forever.
    for (const std::string& secret : secrets.texts)
        for (std::size_t at = out.find(secret); at != std::string::npos; at = out.find(secret, at + 3))
            out.replace(at, secret.size(), "***");
    return out;
}

void installFfmpegLogFilter()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(filteredFfmpegLog); });
}

}  // namespace kvn

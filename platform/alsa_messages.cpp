/*
 * Gathers the ALSA library's messages in one shared record under a mutex. The handler counts them
 * and keeps the first, and takeAlsaMessages() empties the record and makes at most one log line of
 * it.
 */
#include "platform/alsa_messages.h"

#include <alsa/asoundlib.h>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <set>

namespace kvn {

namespace {

struct Caught {
    std::mutex mutex;
    int count = 0;
    std::string first;
    std::set<std::string> told;  // what ran and the first message, of every line given
};

Caught& caught()
{
    static Caught instance;
    return instance;
}

// The library's error handler: may run on any thread that calls into ALSA.
void onAlsaMessage(const char* file, int line, const char* function, int error, const char* format, ...)
{
    (void)file;
    (void)line;
    (void)function;
    (void)error;
    // Longer messages are cut to 511 characters.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    Caught& c = caught();
    std::lock_guard lock(c.mutex);
    if (c.count++ == 0)
        c.first = text;
}

}  // namespace

void catchAlsaMessages()
{
    static std::once_flag installed;
    std::call_once(installed, [] { snd_lib_error_set_handler(&onAlsaMessage); });
}

std::string takeAlsaMessages(const std::string& during)
{
    Caught& c = caught();
    std::lock_guard lock(c.mutex);
    if (c.count == 0)
        return {};
    const std::string first = std::move(c.first);
    const int count = c.count;
    c.count = 0;
    c.first.clear();
    // The record is already empty here, so a repeated message is dropped and not counted towards
    // the next step. The count is not part of the key: 18 messages and later 20 with the same step
    // and first text give one line.
    if (!c.told.insert(during + '\n' + first).second)
        return {};
    return "ALSA library: " + std::to_string(count) + (count == 1 ? " message" : " messages") + " while " +
           during + ", the first: " + first;
}

}  // namespace kvn

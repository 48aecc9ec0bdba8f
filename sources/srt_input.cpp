/*
 * Turns an SRT address into settings, decides whether FFmpeg or the installed connector handles
 * such addresses, and hands received bytes to FFmpeg's custom I/O. The connector and the test
 * switch are process-wide state. The read loop leaves its wait on data, a receiver error or the
 * stop flag.
 */
#include "sources/srt_input.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include <QUrl>
#include <QUrlQuery>
#include <chrono>
#include <cstring>
#include <thread>

namespace kvn {

namespace {

SrtConnector& connectorSlot()
{
    // Built on the first call, so a connector can be installed from another file's static
    // initialiser.
    static SrtConnector connector;
    return connector;
}

std::atomic<bool> forcedThroughConnector{false};

bool ffmpegReadsSrt()
{
    // FFmpeg's input protocols (the 0) are listed once, and the answer is kept for the process.
    static const bool has = [] {
        void* opaque = nullptr;
        while (const char* name = avio_enum_protocols(&opaque, 0))
            if (std::strcmp(name, "srt") == 0)
                return true;
        return false;
    }();
    return has;
}

// A whole decimal number, or nothing.
bool readInt(const QString& text, int& out)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok)
        out = value;
    return ok;
}

}  // namespace

bool parseSrtUrl(const std::string& url, SrtInputSettings& out, std::string& error)
{
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != QLatin1String("srt")) {
        error = "SRT address: not a valid srt:// address";
        return false;
    }
    const QUrlQuery query(parsed);
    // Defaults go in first, so nothing from an earlier address stays. After a failure further
    // down, out is left partly filled.
    out = SrtInputSettings{};
    out.mode = query.queryItemValue(QStringLiteral("mode")).toStdString();
    if (out.mode.empty())
        out.mode = "caller";
    if (out.mode != "caller" && out.mode != "listener" && out.mode != "rendezvous") {
        error = "SRT address: unknown mode \"" + out.mode + "\"";
        return false;
    }
    out.host = parsed.host().toStdString();
    // 10000 is used when the address names no port; an explicit 0 is refused below.
    out.port = parsed.port(10000);
    if (out.port < 1 || out.port > 65535) {
        error = "SRT address: the port is not a port number";
        return false;
    }
    if (query.hasQueryItem(QStringLiteral("latency"))) {
        int us = 0;
        if (!readInt(query.queryItemValue(QStringLiteral("latency")), us) || us < 0) {
            error = "SRT address: latency must be a whole number of microseconds";
            return false;
        }
        // The address counts microseconds, the settings milliseconds: 120000 becomes 120, and 999
        // becomes 0.
        out.latencyMs = us / 1000;
    }
    // Decoded fully, since Qt's default leaves some escapes such as %25 as written and the
    // passphrase would arrive changed.
    out.passphrase = query.queryItemValue(QStringLiteral("passphrase"), QUrl::FullyDecoded).toStdString();
    if (query.hasQueryItem(QStringLiteral("pbkeylen")) &&
        !readInt(query.queryItemValue(QStringLiteral("pbkeylen")), out.keyLength)) {
        error = "SRT address: pbkeylen must be 16, 24 or 32";
        return false;
    }
    out.streamId = query.queryItemValue(QStringLiteral("streamid"), QUrl::FullyDecoded).toStdString();
    return true;
}

void setSrtConnector(SrtConnector connector) { connectorSlot() = std::move(connector); }
const SrtConnector& srtConnector() { return connectorSlot(); }

bool srtThroughConnector() { return forcedThroughConnector.load() || !ffmpegReadsSrt(); }
void setSrtThroughConnector(bool on) { forcedThroughConnector = on; }

int readSrt(SrtReceiver& receiver, const std::atomic<bool>& stop, std::uint8_t* buffer, int size, int idleMs)
{
    while (!stop.load()) {
        const int got = receiver.recv(reinterpret_cast<char*>(buffer), size);
        if (got > 0)
            return got;
        if (got < 0)
            return AVERROR_EOF;
        // Nothing ready yet: a short sleep, not a busy loop on a whole core.
        std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
    }
    // A stop has its own code, so the caller can tell it from a receiver that failed.
    return AVERROR_EXIT;
}

}  // namespace kvn

// The log in files: the daily CSV file every event is appended to, the CSV
// export of the whole log, and what every export file shares (field
// quoting, the default path, the atomic write with its two errors).
#include "production/insight/asrun_log.h"
#include "platform/held_folder.h"

#include "model/api_error.h"
#include "model/folders.h"
#include "model/store.h"
#include "production/insight/daily_csv_writer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kvn::asrun {

namespace {

const char* const kDailyHeader =
    "Date,Time,Timecode,Event,Input Number,Input,Details,Effect,Transition (ms),Recording\n";
const char* const kExportHeader =
    "Date,Time,Timecode,Event,Input Number,Input,Details,Effect,Transition (ms),Duration,Recording\n";

// Local date and time columns, converted once per second: an export of
// the whole log would spend most of its time in the time-zone conversion.
class LocalTimes {
public:
    // "yyyy-MM-dd,HH:mm:ss.zzz," of the whole milliseconds.
    std::string columns(double ms)
    {
        const auto whole = static_cast<long long>(ms);
        const long long second = whole >= 0 ? whole / 1000 : (whole - 999) / 1000;
        if (second != second_ || prefix_.empty()) {
            second_ = second;
            const QDateTime at = QDateTime::fromMSecsSinceEpoch(second * 1000);
            prefix_ = at.toString(QStringLiteral("yyyy-MM-dd,HH:mm:ss.")).toStdString();
        }
        char millis[8];
        std::snprintf(millis, sizeof millis, "%03lld,", whole - second * 1000);
        return prefix_ + millis;
    }

private:
    long long second_ = 0;
    std::string prefix_;
};

// The columns up to Transition (ms), each followed by a comma.
std::string leadingColumns(const Timecoder& tc, LocalTimes& times, const Event& e)
{
    std::string line = times.columns(e.time);
    line += tc.event(e) + ",";
    line += csvField(e.event) + ",";
    line += (e.inputNumber != 0 ? std::to_string(e.inputNumber) : std::string()) + ",";
    line += csvField(e.inputTitle) + ",";
    line += csvField(e.details) + ",";
    line += csvField(e.effect) + ",";
    line += (e.transitionMs > 0 ? fixed(e.transitionMs, 0) : std::string()) + ",";
    return line;
}

}  // namespace

std::string fixed(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

std::string formatHms(double ms)
{
    const long long s = static_cast<long long>(std::max(ms / 1000.0, 0.0));
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
    return text;
}

std::string flattenText(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\t' || c == '\r')
            c = ' ';
    return text;
}

std::string formatLocalTime(double ms, const char* pattern)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(ms)).toString(QString::fromLatin1(pattern)).toStdString();
}

std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '\n' || c == '\r')
            quoted += ' ';
        else if (c == '"')
            quoted += "\"\"";
        else
            quoted += c;
    }
    return quoted + "\"";
}

void Log::writeDailyCsv(const Event& event) const
{
    const QString folder = (env_.dataFolder ? env_.dataFolder() : dataFolder()) + QStringLiteral("/asrun");
    const QString path = folder + QStringLiteral("/asrun-") +
                         QString::fromStdString(formatLocalTime(event.time, "yyyy-MM-dd")) + QStringLiteral(".csv");
    LocalTimes times;
    daily_->append(path, kDailyHeader, leadingColumns(timecoder(), times, event) + (event.recording ? "1" : "0") + "\n");
}

void Log::flushDailyCsv() const
{
    daily_->flush();
}

std::string Log::exportCsv() const
{
    std::string text = kExportHeader;
    const std::vector<double> lengths = durations();
    LocalTimes times;
    const Timecoder tc = timecoder();
    text.reserve(events_.size() * 80);
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const Event& e = events_[i];
        text += leadingColumns(tc, times, e);
        text += (lengths[i] >= 0 ? tc.ms(lengths[i]) : std::string()) + ",";
        text += e.recording ? "1\n" : "0\n";
    }
    return text;
}

std::string exportFolder(const Store& store)
{
    std::string folder = readOptions(store).exportFolder;
    if (folder.empty())
        folder = store.settings.recording.folder;
    if (folder.empty())
        folder = documentsFolder().toStdString();
    return folder;
}

std::string defaultExportPath(const Store& store, const std::string& label, const std::string& extension)
{
    const std::string folder = exportFolder(store);
    std::string name = store.state.presetName + " " + label + " " +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")).toStdString();
    for (char& c : name)
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    return folder + "/" + name + "." + extension;
}

std::string writeExportFile(const std::string& path, const std::string& content)
{
    return writeExportFile(holdNow(QString::fromStdString(path)), path, content);
}

std::string writeExportFile(const HeldFile& file, const std::string& path, const std::string& content)
{
    const QFileInfo info(QString::fromStdString(path));
    // The folders below the held one are made beneath it.
    const HeldFile made = withFoldersMade(file);
    if (!made.folder)
        throw ApiError("Unable to create the folder " + info.absolutePath().toStdString());
    const HeldFolderPtr& folder = made.folder;
    const QString& name = made.name;
    // The atomic rename would replace a read-only file: refuse it as a plain open would.
    if (const int existing = folder->openFile(name, O_WRONLY); existing >= 0)
        ::close(existing);
    else if (errno != ENOENT)
        throw ApiError("Unable to write " + path);
    // A short write or a failed rename leaves the old file (or none) behind.
    if (!folder->writeWhole(name, QByteArray::fromStdString(content), 0600))
        throw ApiError("Unable to write " + path);
    return info.absoluteFilePath().toStdString();
}

}  // namespace kvn::asrun

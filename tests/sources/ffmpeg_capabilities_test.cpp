// What the FFmpeg libraries say they can do, against the ffmpeg program.
#include "sources/ffmpeg_capabilities.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <algorithm>

namespace kvn::test {
namespace {

// Runs the ffmpeg found on the path and blocks until it ends, or until Qt's default wait of 30
// seconds is over. Standard error is not part of the result, and a program that cannot start gives
// an empty text.
QString ffmpegOutput(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-hide_banner"} + arguments);
    ffmpeg.waitForFinished();
    return QString::fromUtf8(ffmpeg.readAllStandardOutput());
}

TEST(FfmpegCapabilities, InputProtocolsAreTheOnesFfmpegLists)
{
    const QString text = ffmpegOutput({"-protocols"});
    // Cuts out what stands between the two headings, so protocols listed for output alone do not
    // count. The comparison below covers the order as well as the names.
    const QString input = text.section("Input:", 1).section("Output:", 0, 0);
    std::vector<std::string> listed;
    for (const QString& name : input.split('\n', Qt::SkipEmptyParts))
        listed.push_back(name.trimmed().toStdString());
    EXPECT_EQ(ffmpegCapabilities().inputProtocols, listed);
}

TEST(FfmpegCapabilities, EncodersAreThoseOfTheListFfmpegHasInTheListsOrder)
{
    const QString text = ffmpegOutput({"-encoders"});
    const FfmpegCapabilities caps = ffmpegCapabilities();
    for (const char* name : {"h264_videotoolbox", "hevc_videotoolbox", "h264_nvenc", "hevc_nvenc", "h264_qsv",
                             "hevc_qsv", "h264_amf", "hevc_amf", "h264_vaapi", "hevc_vaapi", "libx264", "libx265"}) {
        // White space is required on both sides, so a longer name such as libx264rgb does not
        // count as libx264.
        const bool present = text.contains(QRegularExpression(QStringLiteral("\\s%1\\s").arg(name)));
        // Counting, instead of searching, also catches an encoder that is reported twice.
        EXPECT_EQ(std::count(caps.encoders.begin(), caps.encoders.end(), name), present ? 1 : 0) << name;
    }
    const std::vector<std::string> order = {"h264_nvenc", "h264_vaapi", "libx264"};
    std::vector<std::string> seen;
    for (const std::string& name : caps.encoders)
        if (std::find(order.begin(), order.end(), name) != order.end())
            seen.push_back(name);
    // Compares places in the expected order, not the names themselves. Encoders missing on this
    // machine are simply absent from the list, and a list of one or none passes.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end(), [&](const std::string& a, const std::string& b) {
        return std::find(order.begin(), order.end(), a) < std::find(order.begin(), order.end(), b);
    }));
}

TEST(FfmpegCapabilities, VersionAndDeviceTypesAreThere)
{
    const FfmpegCapabilities caps = ffmpegCapabilities();
    EXPECT_FALSE(caps.version.empty());
    EXPECT_NE(ffmpegOutput({"-version"}).indexOf(QString::fromStdString(caps.version)), -1);
    const QString devices = ffmpegOutput({"-hwaccels"});
    // Checked in one direction: a reported type must be in the program's list, but the program may
    // list more.
    for (const std::string& type : caps.hwDeviceTypes)
        EXPECT_NE(devices.indexOf(QString::fromStdString(type)), -1) << type;
}

}  // namespace
}  // namespace kvn::test

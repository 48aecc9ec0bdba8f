// RtMidi and the ALSA and JACK libraries under it print what they report;
// opening the MIDI system sends all of it to the "kvn.midi" debug lines.
#include "platform/midi_backend.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QStringList>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kvn {
namespace {

QStringList& midiDebugLines()
{
    static QStringList lines;
    return lines;
}

void keepMidiDebug(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtDebugMsg && context.category && QByteArray(context.category) == "kvn.midi")
        midiDebugLines() << text;
}

TEST(RtMidiMessages, NothingPrintedWhatTheLibrariesSaidInTheDebugLines)
{
    // No JACK server by this name, whatever runs on the machine.
    qputenv("JACK_DEFAULT_SERVER", "kvn-no-such-jack-server");
    QLoggingCategory::setFilterRules(QStringLiteral("kvn.midi.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(&keepMidiDebug);
    testing::internal::CaptureStderr();
    std::string error;
    const std::unique_ptr<MidiBackend> backend = openRtMidi(&error);
    const std::string printed = testing::internal::GetCapturedStderr();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    qunsetenv("JACK_DEFAULT_SERVER");

    EXPECT_EQ(printed, "");
    if (backend)
        GTEST_SKIP() << "this machine has an ALSA sequencer";
    // The reasons the caller puts into its one line; RtMidi's own words,
    // which it printed as it threw, only as debug lines.
    EXPECT_THAT(error, testing::HasSubstr("ALSA: "));
    EXPECT_THAT(error, testing::HasSubstr("JACK server not running"));
    const QString all = midiDebugLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(QStringLiteral("MidiInAlsa::initialize"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("MidiInJack::initialize"))) << all.toStdString();
}

}  // namespace
}  // namespace kvn

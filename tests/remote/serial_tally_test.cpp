// Serial tally lamps: which pins the inputs want (a table of cases), and
// the lines that reach a board on a pseudo-terminal under a clock of the
// test's: the 2 s grace after an open, changed pins only, full resends,
// switching off a released port, retries of a port that failed to open or
// stopped taking writes.
#include "model/input_state.h"
#include "model/settings_sections.h"
#include "remote/tally/serial_tally.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvn {
namespace {

InputState lamp(std::string key, std::optional<std::string> port, std::optional<int> number)
{
    InputState in;
    in.key = std::move(key);
    in.comPort = std::move(port);
    in.tallyNumber = number;
    return in;
}

// Tally n: preview pin 2n, active pin 2n + 1 (as the settings' default
// rows 1 to 6), and a row without pins.
const std::vector<ArduinoTally> kTable = {{1, 2, 3}, {2, 4, 5}, {3, 6, 7}, {7, 0, 0}};

TEST(TallyPins, WhatTheInputsLight)
{
    struct Case {
        const char* what;
        std::vector<InputState> inputs;
        std::set<std::string> programme, preview;
        TallyPorts wanted;
    };
    const Case cases[] = {
        {"on programme", {lamp("a", "p", 2)}, {"a"}, {}, {{"p", {{4, 0}, {5, 1}}}}},
        {"in preview", {lamp("a", "p", 2)}, {}, {"a"}, {{"p", {{4, 1}, {5, 0}}}}},
        {"both sets: programme wins", {lamp("a", "p", 2)}, {"a"}, {"a"}, {{"p", {{4, 0}, {5, 1}}}}},
        {"neither", {lamp("a", "p", 1)}, {}, {}, {{"p", {{2, 0}, {3, 0}}}}},
        {"one number, one on air, one in preview",
         {lamp("a", "p", 3), lamp("b", "p", 3)}, {"a"}, {"b"}, {{"p", {{6, 1}, {7, 1}}}}},
        {"two ports", {lamp("a", "p", 1), lamp("b", "q", 2)}, {"b"}, {"a"},
         {{"p", {{2, 1}, {3, 0}}}, {"q", {{4, 0}, {5, 1}}}}},
        {"a row without pins keeps its port", {lamp("a", "p", 7)}, {"a"}, {}, {{"p", {}}}},
        {"no port, None, empty", {lamp("a", {}, 1), lamp("b", "None", 1), lamp("c", "", 1)}, {"a", "b", "c"}, {}, {}},
        {"no number, 0, -1, a number without a row",
         {lamp("a", "p", {}), lamp("b", "p", 0), lamp("c", "p", -1), lamp("d", "p", 40)}, {"a", "b", "c", "d"}, {},
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wantedTallyPins(c.inputs, kTable, c.programme, c.preview), c.wanted) << c.what;
}

TEST(TallyPins, TheLastRowOfANumberCounts)
{
    const std::vector<ArduinoTally> table = {{2, 4, 5}, {2, 8, 9}};
    EXPECT_EQ(wantedTallyPins({lamp("a", "p", 2)}, table, {"a"}, {}), (TallyPorts{{"p", {{8, 0}, {9, 1}}}}));
}

// One end of a pseudo-terminal pair, the board's; the program opens the
// other by the name of a link in a folder of the test's, so that a re-plug
// can point the same name at a new pair.
class Board {
public:
    explicit Board(const QString& link) : link_(link) { plug(); }
    ~Board() { unplug(); }

    void plug()
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        QFile::remove(link_);
        ASSERT_TRUE(QFile::link(QString::fromLatin1(ptsname(master_)), link_));
    }
    void unplug()
    {
        if (master_ >= 0)
            ::close(master_);
        master_ = -1;
    }
    // Everything written to the port so far.
    std::string read()
    {
        QCoreApplication::processEvents();  // the port's queued writes
        std::string text;
        char buffer[256];
        for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;)
            text.append(buffer, std::size_t(n));
        return text;
    }
    std::string name() const { return link_.toStdString(); }

private:
    QString link_;
    int master_ = -1;
};

class SerialTallyLines : public ::testing::Test {
protected:
    SerialTallyLines()
        : lamps([this] { return wanted; }, [this] { return now; })
    {
    }
    // `ms` later, one update.
    void at(qint64 ms, bool full = false)
    {
        now += ms;
        lamps.update(full);
    }

    QTemporaryDir folder;
    qint64 now = 1'000'000;
    TallyPorts wanted;
    SerialTally lamps;
};

TEST_F(SerialTallyLines, AfterTheGraceChangedPinsInPinOrder)
{
    Board board(folder.filePath(QStringLiteral("tally0")));
    wanted = {{board.name(), {{11, 0}, {4, 0}, {5, 1}}}};
    at(0);
    EXPECT_EQ(lamps.openPorts(), std::vector<std::string>{board.name()});
    at(1999);
    EXPECT_EQ(board.read(), "") << "the board starts up for 2 s";
    at(1);
    EXPECT_EQ(board.read(), "P4=0\nP5=1\nP11=0\n");
    at(100);
    EXPECT_EQ(board.read(), "") << "nothing changed";
    wanted[board.name()] = {{4, 1}, {5, 0}, {11, 0}};
    at(100);
    EXPECT_EQ(board.read(), "P4=1\nP5=0\n");
    at(100, true);
    EXPECT_EQ(board.read(), "P4=1\nP5=0\nP11=0\n") << "a full update";
    wanted[board.name()] = {{5, 0}};
    at(100);
    EXPECT_EQ(board.read(), "P4=0\n") << "a lit pin nobody wants any more";
}

TEST_F(SerialTallyLines, TheRefreshResendsEveryTenSeconds)
{
    Board board(folder.filePath(QStringLiteral("tally0")));
    wanted = {{board.name(), {{5, 1}}}};
    lamps.refresh();  // the first is full: it opens the port, which waits 2 s
    now += 2000;
    lamps.refresh();
    EXPECT_EQ(board.read(), "P5=1\n");
    now += 8000;
    lamps.refresh();
    EXPECT_EQ(board.read(), "") << "10 s since the full one, not more";
    now += 1;
    lamps.refresh();
    EXPECT_EQ(board.read(), "P5=1\n");
}

TEST_F(SerialTallyLines, AReleasedPortSwitchesItsLampsOff)
{
    Board first(folder.filePath(QStringLiteral("tally0")));
    Board second(folder.filePath(QStringLiteral("tally1")));
    wanted = {{first.name(), {{4, 1}, {5, 1}, {6, 0}}}};
    at(0);
    at(2000);
    EXPECT_EQ(first.read(), "P4=1\nP5=1\nP6=0\n");
    wanted = {{second.name(), {{4, 1}}}};
    at(100);
    EXPECT_EQ(first.read(), "P4=0\nP5=0\n");
    EXPECT_EQ(lamps.openPorts(), std::vector<std::string>{second.name()});
    at(1999);
    EXPECT_EQ(second.read(), "");
    at(1);
    EXPECT_EQ(second.read(), "P4=1\n");
}

TEST_F(SerialTallyLines, AFailedOpenIsRetriedAfterFiveSeconds)
{
    const QString link = folder.filePath(QStringLiteral("tally0"));
    wanted = {{link.toStdString(), {{5, 1}}}};
    at(0);
    EXPECT_TRUE(lamps.openPorts().empty());
    Board board(link);  // plugged in now
    at(4999);
    EXPECT_TRUE(lamps.openPorts().empty());
    at(1);
    EXPECT_EQ(lamps.openPorts(), std::vector<std::string>{board.name()});
    at(2000);
    EXPECT_EQ(board.read(), "P5=1\n");
}

TEST_F(SerialTallyLines, AnUnpluggedBoardComesBack)
{
    Board board(folder.filePath(QStringLiteral("tally0")));
    wanted = {{board.name(), {{4, 0}, {5, 1}}}};
    at(0);
    at(2000);
    EXPECT_EQ(board.read(), "P4=0\nP5=1\n");
    board.unplug();
    at(100, true);  // this write fails
    QCoreApplication::processEvents();
    EXPECT_TRUE(lamps.openPorts().empty()) << "the port is dropped";
    board.plug();
    at(4900);
    EXPECT_TRUE(lamps.openPorts().empty());
    at(100);
    at(2000);
    EXPECT_EQ(board.read(), "P4=0\nP5=1\n") << "every wanted pin once more";
}

TEST_F(SerialTallyLines, PortsThatAreNoSerialPortsFailToOpen)
{
    const QString file = folder.filePath(QStringLiteral("plain"));
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString fifo = folder.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    // A reader on the FIFO, so that opening it for writing would not fail
    // on that alone.
    const int reader = ::open(fifo.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::vector<QString> warnings;
    static std::vector<QString>* seen = nullptr;
    seen = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { seen->push_back(text); });
    wanted = {{file.toStdString(), {{4, 1}}}, {fifo.toStdString(), {{4, 1}}}, {"COM3", {{4, 1}}}};
    at(0);
    at(2000);
    qInstallMessageHandler(previous);
    ::close(reader);
    EXPECT_TRUE(lamps.openPorts().empty());
    ASSERT_EQ(warnings.size(), 3u) << "one open each, no retry within 5 s";
    // In name order: the FIFO, the plain file, "COM3" (which is /dev/COM3).
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Tally: unable to open ") + fifo + QStringLiteral(": ")))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[1].startsWith(QStringLiteral("Tally: unable to open ") + file + QStringLiteral(": ")))
        << warnings[1].toStdString();
    EXPECT_TRUE(warnings[2].startsWith(QStringLiteral("Tally: unable to open COM3: "))) << warnings[2].toStdString();
    QFile check(file);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray()) << "nothing written into the plain file";
}

}  // namespace
}  // namespace kvn

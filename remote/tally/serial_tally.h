#pragma once
// Tally lamps wired to boards on serial ports (9600 8N1, write only): on
// each update the pins that should be lit (tally_pins.h) are compared with
// what each port was last sent, and the changed ones go out as one write of
// "P<pin>=<0|1>\n" lines in ascending pin order. A port is opened when an
// input first names it and kept while any does; released, its lit pins are
// switched off first. After every open the board gets 2 s before the first
// line, and then hears every wanted pin once. A port that fails to open, or
// that stops taking writes (a board unplugged), is tried again every 5 s.
// The 500 ms refresh rewrites every wanted pin once 10 s have passed since
// the last full send, so a board that restarted catches up. GUI thread.
#include "remote/tally/tally_pins.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace kvn {

class SerialTally : public QObject {
    Q_OBJECT

public:
    using Wanted = std::function<TallyPorts()>;
    using Clock = std::function<qint64()>;  // milliseconds since the epoch

    static constexpr qint64 kGraceMs = 2000;
    static constexpr qint64 kRetryMs = 5000;
    static constexpr qint64 kFullSendMs = 10000;
    static constexpr int kRefreshMs = 500;

    // `wanted` is asked on every update; `clock` defaults to the system's.
    explicit SerialTally(Wanted wanted, Clock clock = {});
    ~SerialTally() override;

    // Writes the pins that changed, or with `full` every wanted pin.
    void update(bool full);
    // The refresh's update: full when the last full send is over 10 s old.
    void refresh();
    // Runs refresh every 500 ms from now on.
    void start();

    // The names of the ports open now, in name order.
    std::vector<std::string> openPorts() const;

private:
    struct Port;
    Port* openPort(const std::string& name);
    void release(Port& port);
    void lose(const std::string& name);

    Wanted wanted_;
    Clock clock_;
    std::map<std::string, std::unique_ptr<Port>> ports_;
    QTimer timer_;
    qint64 lastFullMs_ = 0;
};

}  // namespace kvn

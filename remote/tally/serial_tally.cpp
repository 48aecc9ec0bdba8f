/*
 * Turns the wanted pin map into serial writes, keeping for each port a record of the values last
 * written to it. The update releases ports nobody wants, opens or retries the rest, and writes
 * only differences from that record unless a full send is due. Opening clears the record, so a
 * reopened board hears its wanted pins again. Failures seen on opening or reported later by the
 * port's error signal lead to the same timed retry, driven by the refresh timer.
 */
#include "remote/tally/serial_tally.h"

#include "app/log.h"

#include <QDateTime>
#include <QSerialPort>

namespace kvn {
namespace {

QByteArray line(int pin, int value)
{
    return QByteArray("P") + QByteArray::number(pin) + '=' + QByteArray::number(value) + '\n';
}

}  // namespace

struct SerialTally::Port {
    // Closed at once, deleted on the next turn: its own error signal may be
    // what drops it.
    struct Closer {
        void operator()(QSerialPort* port) const
        {
            port->close();
            port->deleteLater();
        }
    };
    std::unique_ptr<QSerialPort, Closer> port;
    // Time of the last open attempt or loss; both the grace period and the retry wait count from
    // it.
    qint64 openedAt = 0;
    TallyPins sent;
    bool failed = false;
};

SerialTally::SerialTally(Wanted wanted, Clock clock)
    : wanted_(std::move(wanted)),
      clock_(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
{
    timer_.setInterval(kRefreshMs);
    connect(&timer_, &QTimer::timeout, this, &SerialTally::refresh);
}

SerialTally::~SerialTally() = default;

void SerialTally::start() { timer_.start(); }

void SerialTally::refresh() { update(clock_() - lastFullMs_ > kFullSendMs); }

void SerialTally::update(bool full)
{
    const TallyPorts wanted = wanted_();
    const qint64 now = clock_();
    if (full)
        lastFullMs_ = now;

    // Runs before any opening; the release must precede the erase, which destroys the entry and
    // closes its port.
    for (auto it = ports_.begin(); it != ports_.end();) {
        if (wanted.contains(it->first)) {
            ++it;
            continue;
        }
        release(*it->second);
        it = ports_.erase(it);
    }

    for (const auto& [name, pins] : wanted) {
        Port* port = openPort(name);
        // A port skipped here has an empty record, so its pins still go out after the grace
        // period, even if the full send fell within it.
        if (!port || now - port->openedAt < kGraceMs)
            continue;
        TallyPins lines = pins;
        // emplace leaves wanted pins alone. With sent {3:1, 5:0} and wanted {4:1}, the lines
        // become {3:0, 4:1} and "P3=0\nP4=1\n" goes out; pin 5, already dark, stays out.
        for (const auto& [pin, value] : port->sent)
            if (value != 0)
                lines.emplace(pin, 0);  // lit before, wanted by nobody now
        QByteArray buffer;
        for (const auto& [pin, value] : lines) {
            const auto sent = port->sent.find(pin);
            if (full || sent == port->sent.end() || sent->second != value) {
                buffer += line(pin, value);
                port->sent[pin] = value;
            }
        }
        if (!buffer.isEmpty())
            port->port->write(buffer);
    }
}

SerialTally::Port* SerialTally::openPort(const std::string& name)
{
    std::unique_ptr<Port>& entry = ports_[name];
    if (!entry)
        entry = std::make_unique<Port>();
    Port& port = *entry;
    if (port.port && port.port->isOpen())
        return &port;
    const qint64 now = clock_();
    // An attempt that failed at 10000 ms is repeated by the first update at 15000 ms or later.
    if (port.failed && now - port.openedAt < kRetryMs)
        return nullptr;

    port.port.reset(new QSerialPort(QString::fromStdString(name)));
    port.port->setBaudRate(QSerialPort::Baud9600, QSerialPort::AllDirections);
    port.port->setDataBits(QSerialPort::Data8);
    port.port->setParity(QSerialPort::NoParity);
    port.port->setStopBits(QSerialPort::OneStop);
    port.port->setFlowControl(QSerialPort::NoFlowControl);
    port.openedAt = now;
    port.sent.clear();
    port.failed = !port.port->open(QIODevice::WriteOnly);
    if (port.failed) {
        logWarning(QStringLiteral("Tally: unable to open %1: %2")
                       .arg(QString::fromStdString(name), port.port->errorString()));
        port.port.reset();
        return nullptr;
    }
    // A board unplugged takes no more writes: drop the port, so that the
    // retries bring the lamps back once it is there again.
    connect(port.port.get(), &QSerialPort::errorOccurred, this, [this, name](QSerialPort::SerialPortError error) {
        // Other errors leave the port open and its record as it was.
        if (error == QSerialPort::ResourceError)
            lose(name);
    });
    return &port;
}

void SerialTally::lose(const std::string& name)
{
    const auto it = ports_.find(name);
    if (it == ports_.end() || !it->second->port)
        return;
    Port& port = *it->second;
    logWarning(QStringLiteral("Tally: unable to write to %1: %2")
                   .arg(QString::fromStdString(name), port.port->errorString()));
    // Disconnected first, so that errors raised while closing cannot lead back here.
    port.port->disconnect(this);
    port.port.reset();
    port.failed = true;
    port.openedAt = clock_();
}

void SerialTally::release(Port& port)
{
    if (!port.port || !port.port->isOpen())
        return;
    for (const auto& [pin, value] : port.sent)
        if (value != 0)
            port.port->write(line(pin, 0));
    // The caller closes the port next, so the switch-off lines are pushed out now.
    port.port->flush();
    port.port->disconnect(this);
}

std::vector<std::string> SerialTally::openPorts() const
{
    std::vector<std::string> names;
    for (const auto& [name, port] : ports_)
        if (port->port && port->port->isOpen())
            names.push_back(name);
    return names;
}

}  // namespace kvn

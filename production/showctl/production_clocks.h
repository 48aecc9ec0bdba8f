#pragma once
// The two production clocks: their machine settings (ext
// "productionClocks" of the settings), the reading of each clock type at a
// moment, their duration texts, and the clock inputs: Title inputs marked
// by the source params {"productionClock": n}, whose first field the feeder
// keeps equal to clock n's value. GUI thread.
#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>

#include <array>
#include <functional>
#include <string>

namespace kvn {
class Engine;
class Store;
}  // namespace kvn

namespace kvn::showctl {

struct ProdClock {
    std::string type = "Clock";  // a clockTypes row; others read as "Clock"
    int offset = 0;              // hours added to the time of day
    bool ampm = false;
    std::string eventStart = "09:00:00";
    std::string eventEnd = "10:00:00";
    bool inverted = false;
    std::string precision = "Seconds";  // a clockPrecisions row
    std::string label;                  // shown in upper case for the type's caption

    bool operator==(const ProdClock&) const = default;
};
using ProdClocks = std::array<ProdClock, 2>;

struct ClockReading {
    QString caption;
    QString text;
    QColor colour;
    bool lit = true;
};

// The two clocks as stored (clock 2 a "Time Remaining" by default); the
// parse is cached while the stored value stays the same.
ProdClocks loadClocks(const Store& store);
void editClock(Store& store, int index, const std::function<void(ProdClock&)>& change);
std::string clocksSize(const Store& store);  // "Normal", "Large" or "Extra Large"
void setClocksSize(Store& store, const std::string& size);

ClockReading readClock(const Store& store, const ProdClock& clock, const QDateTime& now);
// "h:mm:ss" ("h:mm" for Minutes, "h:mm:ss.t" for Fractions); negative is 0;
// `ceiling` rounds up, else down.
QString formatSpan(double ms, const std::string& precision, bool ceiling);
// "HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm"; midnight when none fits.
QTime parseClockTime(const std::string& text);

// Adds "Production Clock <i + 1>", a Title input fed by clock i; its key.
std::string createClockInput(Engine& engine, int index);

// Writes every clock input's value four times a second, in one
// non-structural patch and only when a text changed.
class InputFeeder : public QObject {
    Q_OBJECT

public:
    explicit InputFeeder(Store& store, std::function<QDateTime()> now = {}, QObject* parent = nullptr);
    // The process feeder, made and started by the show-control module.
    static InputFeeder& start(Store& store);
    void tick();

private:
    Store& store_;
    std::function<QDateTime()> now_;
    QTimer timer_;
};

}  // namespace kvn::showctl

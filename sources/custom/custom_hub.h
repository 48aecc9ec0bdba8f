#pragma once
// The process-wide record of what each custom input's script last reported
// and its log. Shared with the custom sources' worker threads: every call
// holds one mutex for its whole work and signals only after releasing it.
#include "sources/custom/custom_controls.h"

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvn::custom {

struct Status {
    std::vector<PortDef> ports;        // declared in the last "ready"
    std::vector<ControlDef> controls;  // likewise
    std::string state;                 // "starting", "running" or "error"
    std::string error;
    std::string python;  // "<python>, numpy <numpy>"
    double ms = 0.0;
    double roundTripMs = 0.0;
    double fps = 0.0;
    int width = 0;
    int height = 0;
    bool audio = false;
    int underruns = 0;
    int outputGaps = 0;
    std::uint64_t revision = 0;
};

inline constexpr int kLogLines = 400;

class Hub : public QObject {
    Q_OBJECT
public:
    static Hub& instance();
    ~Hub() override;

    Status status(const std::string& key) const;
    // fn runs with the mutex held and must not call the Hub.
    void update(const std::string& key, const std::function<void(Status&)>& fn, bool notify);
    void appendLog(const std::string& key, const QString& text);
    QStringList log(const std::string& key) const;
    void forget(const std::string& key);

Q_SIGNALS:
    void changed(const QString& key);
    void logged(const QString& key);
    void pythonChanged();

private:
    Hub();
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kvn::custom

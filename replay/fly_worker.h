#pragma once
// The fly-through worker: an outside Python program run as a child process
// for the whole application, spoken to in JSON lines over its standard
// input and output. Requests are matched to replies by an integer id that
// is never reused; every outstanding request is answered with an error
// reply when the worker cannot start, reports missing packages, dies or is
// stopped. Launched by the first request (or start); once ready it keeps
// its models loaded until it is stopped or fails.
//
// Threads: everything on the GUI thread (the process notifications and the
// callbacks too); other threads post to it before calling send. No locks.
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QProcess;

namespace kvn {

class Store;

// The Python packages the worker needs, in the installer's order.
QStringList flyPackages();

class FlyWorker : public QObject {
    Q_OBJECT

public:
    enum class State { Idle = 0, Starting = 1, Ready = 2, Missing = 3, Failed = 4 };
    using Reply = std::function<void(const QJsonObject&)>;
    struct Pending {
        Reply done;
        Reply progress;
        std::shared_ptr<const void> held;
    };

    // The process-wide worker (GUI thread); the replay module attaches the store.
    static FlyWorker& instance();
    explicit FlyWorker(QObject* parent = nullptr);
    ~FlyWorker() override;

    // Where "freezefly"."python" is read (the settings' ext area).
    void attach(const Store* store);
    // The worker script; resources + "/freezefly/kvn_fly.py" unless set (tests).
    void setScript(const QString& path);

    // Launches the worker when no process runs.
    void start();
    // Asks the worker to quit (killed if it has not within 1.5 s) without
    // waiting for it; pending requests hear "worker stopped" now.
    void stop();
    // The program's quit: kills the worker at once (so it writes no more
    // files) and drops the pending requests unanswered.
    void abandon();
    // Sends a command with "id" added; gives the id. `done` gets the final
    // reply, `progress` every "progress" event of the request. `held` (what
    // the command's paths lead through) is let go with the worker's reply,
    // or, when the request is answered for it (stopped, failed), once that
    // worker process has ended: until then it may still be using them.
    int send(QJsonObject command, Reply done, Reply progress = {}, std::shared_ptr<const void> held = {});

    State state() const { return state_; }
    QString statusText() const;
    // The interpreter: "freezefly"."python" when it names a file, else the
    // custom inputs' interpreter (may be empty).
    QString pythonPath() const;
    QString script() const;
    QString log() const { return log_; }

    // One trimmed, non-empty line of the worker's standard output.
    void onLine(const QByteArray& line);
    // Ends the worker with `text`: every pending request hears it.
    void fail(const QString& text);

Q_SIGNALS:
    void stateChanged();

private:
    void readOutput();
    void readErrors();
    void appendLog(const QString& text);
    void write(const QByteArray& line);
    // Retires the process (given `quitLine`, else killed), the pending
    // requests' holds kept until it has ended.
    void dropProcess(const char* quitLine = nullptr);
    void answerAll(const QString& message);

    const Store* store_ = nullptr;
    QString script_;
    QProcess* process_ = nullptr;
    State state_ = State::Idle;
    QString device_;
    QString error_;
    QString log_;
    QStringList missing_;
    QByteArray stdoutBuffer_;
    int nextId_ = 1;
    std::map<int, Pending> pending_;
    std::vector<QByteArray> queue_;
    bool helloReceived_ = false;
};

}  // namespace kvn

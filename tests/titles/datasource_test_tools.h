/*
 * Builds show state for tests and serves HTTP from loopback ports that the system picks, so test
 * programs running side by side don't collide. The state helpers are free functions that work on a
 * store the caller owns. FileServer answers on threads of its own, with one mutex over its files
 * and hit counts, so a test may block while it waits for an answer. The two Qt servers answer from
 * the event loop of the thread that made them and do nothing until that loop turns. Each server
 * knows its port once constructed, and url() builds addresses from it.
 */
#pragma once
// A show with title inputs and data sources for the data-source tests, and
// a small web server of the test's own: files by path, 404 otherwise, and a
// silent port that accepts connections and never answers.
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "support/test_env.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <httplib.h>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace kvn::test {

inline InputState titleInput(const std::string& key, std::vector<std::string> fieldNames)
{
    InputState input;
    input.key = key;
    input.type = "Title";
    input.title = key;
    input.gt = TitleState{};
    for (std::string& name : fieldNames) {
        TitleField f;
        f.name = std::move(name);
        input.gt->fields.push_back(std::move(f));
    }
    return input;
}

inline Json tablesJson(const std::vector<DataTable>& tables)
{
    Json out = Json::array();
    for (const DataTable& t : tables) {
        Json j;
        to_json(j, t);
        out.push_back(j);
    }
    return out;
}

inline DataTable playersTable()
{
    return {"players", {"Name", "Team", "Number"}, {{"Ann", "Reds", "7"}, {"Bo", "Blues", "11"}, {"Cy", "Reds", ""}}};
}

// Writes the members directly, not through patch(), and leaves settings other than these two as
// they are.
inline void resetShow(Store& store)
{
    store.state = ProductionState{};
    store.settings.options.dataSourcesGlobal = false;
    store.settings.ext = JsonValue::emptyObject();
}

// The reference points into the store, so it is good only until the inputs or fields change. A
// missing input or field reads as a default TitleField.
inline const TitleField& fieldOf(const Store& store, const std::string& key, const std::string& name)
{
    static const TitleField none;
    const InputState* input = store.inputByKey(key);
    if (input && input->gt)
        for (const TitleField& f : input->gt->fields)
            if (f.name == name)
                return f;
    return none;
}

// Serves `files` (path -> body) on a thread; any other path is 404.
class FileServer {
public:
    FileServer()
    {
        // Runs on the HTTP library's threads while the test calls put(), remove() or hits(), hence
        // the lock.
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex_);
            // Counted before the lookup, so requests answered with 404 count too.
            ++hits_[request.path];
            const auto it = files_.find(request.path);
            if (it == files_.end()) {
                response.status = 404;
                return;
            }
            response.set_content(it->second, "application/octet-stream");
        });
        // Binding comes before the thread starts, so port_ is set before anything can read it.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Without this wait a short test could call stop() before listening began, and the join
        // would then never return.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~FileServer()
    {
        server_.stop();
        thread_.join();
    }
    void put(const std::string& path, std::string body)
    {
        std::lock_guard lock(mutex_);
        files_[path] = std::move(body);
    }
    void remove(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        files_.erase(path);
    }
    int hits(const std::string& path)
    {
        std::lock_guard lock(mutex_);
        return hits_[path];
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::map<std::string, int> hits_;
};

// Accepts and keeps every connection, answering nothing. Lives on the
// thread that serves its events.
class SilentServer {
public:
    SilentServer()
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                ++connections;
                s->setParent(&server_);
            }
        });
    }
    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }
    // Counts connections accepted so far; it doesn't drop when a client hangs up.
    int connections = 0;

private:
    QTcpServer server_;
};

// Answers every request with a body that never ends: `chunkBytes` more
// every `intervalMs`, as fast as the client takes them for 0.
class EndlessServer {
public:
    EndlessServer(int chunkBytes, int intervalMs)
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this, chunkBytes, intervalMs] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                s->setParent(&server_);
                QObject::connect(s, &QTcpSocket::readyRead, s, [s, chunkBytes, intervalMs] {
                    s->readAll();
                    // One request can arrive in several reads; the property keeps a socket from
                    // getting a second header and timer.
                    if (s->property("answering").toBool())
                        return;
                    s->setProperty("answering", true);
                    // With no Content-Length the body lasts until the connection closes, which
                    // this side doesn't do.
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\n\r\nName\n");
                    auto* timer = new QTimer(s);
                    QObject::connect(timer, &QTimer::timeout, s, [s, chunkBytes] {
                        // Caps what waits unsent for a slow client: with chunkBytes 1000 it adds a
                        // chunk only below 4000 bytes, so at most 4999 are queued.
                        if (s->bytesToWrite() < 4 * qint64(chunkBytes))
                            s->write(QByteArray(chunkBytes, 'a'));
                    });
                    timer->start(intervalMs);
                });
            }
        });
    }
    std::string url(const std::string& path) const
    {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }

private:
    QTcpServer server_;
};

}  // namespace kvn::test

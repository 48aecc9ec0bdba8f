#include "remote/tcp_api.h"

#include "remote/api_backend.h"
#include "remote/state_publisher.h"
#include "remote/tcp_clients.h"

#include <QThread>

namespace kvn::net {

TcpApi::TcpApi(QObject* parent)
    : QObject(parent),
      limits_(std::make_shared<TcpLimitsBox>()),
      count_(std::make_shared<std::atomic<int>>(0))
{
    if (const auto& subscribe = apiBackend().subscribe)
        subscribe(
            this, [this](const QString& tally) { onTally(tally); },
            [this](const QString& name, int index, const QString& value) { onActs(name, index, value); });
}

TcpApi::~TcpApi() { stop(); }

void TcpApi::setLimits(const Limits& limits) { limits_->set(limits); }

bool TcpApi::listen(int port, bool lanOnly, QString* error)
{
    stop();
    // Bound here, so that the caller learns at once whether it listens;
    // served from then on by a thread of its own.
    auto clients = std::make_unique<TcpClients>(lanOnly, limits_, count_);
    if (!clients->listen(port, error))
        return false;
    port_ = clients->port();
    stateReader_ = std::make_unique<StateReader>();
    inbox_ = clients->inbox();
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("kvn-tcp"));
    clients_ = clients.release();
    clients_->moveToThread(thread_);
    thread_->start();
    return true;
}

void TcpApi::stop()
{
    if (!thread_)
        return;
    // Deleted on its own thread as that thread ends; its clients close unanswered.
    clients_->deleteLater();
    thread_->quit();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    clients_ = nullptr;
    inbox_.reset();
    stateReader_.reset();
    port_ = 0;
    count_->store(0);
}

void TcpApi::onTally(const QString& tally)
{
    publishState();  // a subscriber may read the state next, over HTTP too
    if (inbox_)
        inbox_->post([tally](TcpClients& clients) { clients.pushTally(tally); });
}

void TcpApi::onActs(const QString& name, int index, const QString& value)
{
    publishState();
    if (inbox_)
        inbox_->post([name, index, value](TcpClients& clients) { clients.pushActs(name, index, value); });
}

}  // namespace kvn::net

/*
 * Holds both directions of the pipe in memory, in one Peer that the pipe and the test share. The
 * Peer's mutex guards the changing state of both classes, and its condition variable wakes accept,
 * readAll and writeAll, which then look at the state again. readAll and writeAll move bytes only
 * once accept has let a client in. Closing is final: nothing clears closed_.
 */
#include "platform/fake_local_pipe.h"

#include <chrono>
#include <cstring>

namespace kvn {

void FakeLocalPipe::Peer::connect(long long asPid)
{
    std::lock_guard lock(mutex_);
    // Zero means that no client waits, so a pid of 0 goes unnoticed. A second connect before
    // accept has looked replaces the first.
    connecting_ = asPid;
    changed_.notify_all();
}

void FakeLocalPipe::Peer::push(const void* bytes, std::size_t size)
{
    std::lock_guard lock(mutex_);
    const auto* p = static_cast<const unsigned char*>(bytes);
    toPipe_.insert(toPipe_.end(), p, p + size);
    changed_.notify_all();
}

void FakeLocalPipe::Peer::hangUp()
{
    std::lock_guard lock(mutex_);
    hungUp_ = true;
    changed_.notify_all();
}

void FakeLocalPipe::Peer::setReading(bool on)
{
    std::lock_guard lock(mutex_);
    reading_ = on;
    changed_.notify_all();
}

std::vector<unsigned char> FakeLocalPipe::Peer::take()
{
    std::lock_guard lock(mutex_);
    std::vector<unsigned char> out;
    out.swap(fromPipe_);
    return out;
}

int FakeLocalPipe::Peer::refused() const
{
    std::lock_guard lock(mutex_);
    return refused_;
}

bool FakeLocalPipe::Peer::ended() const
{
    std::lock_guard lock(mutex_);
    return ended_;
}

FakeLocalPipe::FakeLocalPipe(int stallMs) : stallMs_(stallMs), peer_(std::make_shared<Peer>()) {}

FakeLocalPipe::~FakeLocalPipe() { close(); }

void FakeLocalPipe::allowPeer(long long pid)
{
    std::lock_guard lock(peer_->mutex_);
    // No wake is needed, since accept compares this only when a client is pending. While it is
    // still 0 it matches no pending client, so each one is refused.
    allowed_ = pid;
}

bool FakeLocalPipe::accept(int timeoutMs)
{
    std::unique_lock lock(peer_->mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (peer_->closed_)
            return false;
        if (peer_->connecting_ != 0) {
            const bool allowed = peer_->connecting_ == allowed_;
            // Cleared whatever the verdict, so one connect is answered once. After a refusal the
            // loop goes on waiting under the deadline fixed at the start.
            peer_->connecting_ = 0;
            if (allowed) {
                accepted_ = true;
                return true;
            }
            ++peer_->refused_;
            continue;
        }
        if (timeoutMs < 0)
            peer_->changed_.wait(lock);
        else if (peer_->changed_.wait_until(lock, deadline) == std::cv_status::timeout)
            return false;
    }
}

bool FakeLocalPipe::readAll(void* buffer, std::size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::unique_lock lock(peer_->mutex_);
    while (size > 0) {
        if (peer_->closed_ || !accepted_)
            return false;
        // Queued bytes are served before the hang-up is looked at, so what was pushed earlier
        // still arrives. With 3 bytes queued and 5 asked for, the 3 are taken and the call waits
        // for 2 more; a hang-up then gives false, and the 3 are not put back.
        if (!peer_->toPipe_.empty()) {
            const std::size_t n = std::min(size, peer_->toPipe_.size());
            std::copy_n(peer_->toPipe_.begin(), n, out);
            peer_->toPipe_.erase(peer_->toPipe_.begin(), peer_->toPipe_.begin() + std::ptrdiff_t(n));
            out += n;
            size -= n;
            continue;
        }
        if (peer_->hungUp_)
            return false;
        peer_->changed_.wait(lock);
    }
    return true;
}

bool FakeLocalPipe::writeAll(const void* buffer, std::size_t size)
{
    std::unique_lock lock(peer_->mutex_);
    if (size == 0)
        return true;
    // One limit for the whole wait: a wake that leaves reading_ false does not extend it.
    const auto stall = std::chrono::steady_clock::now() + std::chrono::milliseconds(stallMs_);
    while (!peer_->reading_ && !peer_->closed_ && !peer_->hungUp_)
        if (peer_->changed_.wait_until(lock, stall) == std::cv_status::timeout) {
            peer_->closed_ = true;  // no progress: the pipe closes itself
            peer_->changed_.notify_all();
            return false;
        }
    // A close or hang-up also ends the wait above, so the outcome is decided here. After
    // finishWriting writes fail, while readAll can still deliver.
    if (peer_->closed_ || peer_->hungUp_ || peer_->ended_ || !accepted_)
        return false;
    const auto* p = static_cast<const unsigned char*>(buffer);
    peer_->fromPipe_.insert(peer_->fromPipe_.end(), p, p + size);
    return true;
}

void FakeLocalPipe::finishWriting()
{
    std::lock_guard lock(peer_->mutex_);
    peer_->ended_ = true;
    peer_->changed_.notify_all();
}

void FakeLocalPipe::close()
{
    std::lock_guard lock(peer_->mutex_);
    peer_->closed_ = true;
    peer_->changed_.notify_all();
}

}  // namespace kvn

/*
 * Hands each job to the SerialWorker member inside a wrapper that catches what the job throws, so
 * one failure does not keep later jobs from running.
 */
#include "meetings/call/call_worker.h"

#include "app/log.h"

#include <exception>

namespace kvn::call {

CallWorker::CallWorker() = default;

CallWorker::~CallWorker() { stop(); }

void CallWorker::post(Job job)
{
    worker_.post([job = std::move(job)] {
        try {
            job();
        } catch (const std::exception& error) {
            logWarning(QStringLiteral("Kavren Call: ") + QString::fromUtf8(error.what()));
        } catch (...) {
        }
    });
}

void CallWorker::stop() { worker_.stop(); }

}  // namespace kvn::call

#include "classes/LectureStudyServices.h"

#include "platform/Tasks.h"

#include <QCoroFuture>
#include <QPromise>

namespace {

// Runs the load to its end, whatever becomes of its callers, then tells them.
QCoro::Task<> runThenFinish(QCoro::Task<> load, std::shared_ptr<QPromise<void>> promise)
{
    try {
        co_await std::move(load);
    } catch (...) {
        promise->finish();
        throw;
    }
    promise->finish();
}

} // namespace

QCoro::Task<> LectureLoadJoin::join(QPointer<QObject> owner, std::shared_ptr<LectureLoadJoin> self, QString key,
                                    std::function<QString()> loadedFor, std::function<QCoro::Task<>()> begin)
{
    for (;;) {
        if (!owner || key == loadedFor())
            co_return;
        if (self->m_running) {
            const std::shared_ptr<Flight> flight = self->m_running;
            const bool sameKey = flight->key == key;
            QFuture<void> done = flight->done;
            co_await done;
            if (!owner)
                co_return;
            if (self->m_running == flight)
                self->m_running.reset();
            if (sameKey)
                co_return;
            continue;
        }
        auto flight = std::make_shared<Flight>();
        flight->key = key;
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        flight->done = promise->future();
        self->m_running = flight;
        QCoro::Task<> load = begin();
        Tasks::launch(runThenFinish(std::move(load), promise), owner.data());
        QFuture<void> done = flight->done;
        co_await done;
        if (owner && self->m_running == flight)
            self->m_running.reset();
        co_return;
    }
}

#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <type_traits>

// Runs fn on the thread pool and resumes on the caller's thread with its result. The caller
// goes on inside the watcher's signal, possibly to its end: the watcher is deleted later, never
// under its own emission. Callers pass a named lambda, moved: GCC 12 destroys a lambda
// temporary written inside a co_await twice.
template<typename F>
QCoro::Task<std::invoke_result_t<F>> chatOffThread(F fn)
{
    using T = std::invoke_result_t<F>;
    QFuture<T> future = QtConcurrent::run(std::move(fn));
    auto *watcher = new QFutureWatcher<T>();
    watcher->setFuture(future);
    co_await qCoro(watcher, &QFutureWatcherBase::finished);
    watcher->deleteLater();
    co_return future.result();
}

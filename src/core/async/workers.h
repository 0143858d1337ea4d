#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QList>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <type_traits>
#include <utility>

namespace velmora {

// Heavy work runs on pools of the program's own, never on Qt's global pool: Qt's raster
// painting splits large fills, scalings and conversions over the global pool and waits for
// them while it paints, so a picture decoding there for seconds froze the window. Pictures
// and answers have a pool each, so that a slow picture never holds up the orders.
enum class Workers {
    pictures, // decoding and scaling pictures
    answers,  // parsing large answers of the platform
};

// The pool of that kind, made on first use (on the window's thread) and ended with the
// application. Its thread count may be set (tests run on two threads).
[[nodiscard]] QThreadPool &workerPool(Workers kind);

namespace workers_detail {

template <typename T>
QCoro::Task<T> takeWhenDone(QFuture<T> future)
{
    // Awaited as a QFuture<void>: QCoro would hand the result over by copy. A named value,
    // not a temporary: GCC 12 mishandles some temporaries of a co_await operand.
    const QFuture<void> done(future);
    co_await done;
    if constexpr (!std::is_void_v<T>)
        co_return future.takeResult();
}

} // namespace workers_detail

// Runs work() on a worker of that kind and hands its value back by moving it: the work
// takes what it needs by value (captured, moved in) and shares nothing with the loop, so
// neither a copy nor a lock stands between the worker and the window. An exception thrown
// by work() is thrown again here. Make the task before awaiting it (GCC 12 mishandles a
// lambda made inside a co_await operand).
template <typename Work>
QCoro::Task<std::invoke_result_t<std::decay_t<Work> &>> onWorker(Workers kind, Work work)
{
    return workers_detail::takeWhenDone(QtConcurrent::run(&workerPool(kind), std::move(work)));
}

// As onWorker where the work is heavy; where it is light, at once and here, with no turn of
// the loop between (the task is already done when it is awaited).
template <typename Work>
QCoro::Task<std::invoke_result_t<std::decay_t<Work> &>> onWorkerIf(bool heavy, Workers kind, Work work)
{
    if (!heavy)
        co_return work();
    // Made before it is awaited: GCC 12 mishandles a lambda made inside a co_await operand.
    QCoro::Task<std::invoke_result_t<std::decay_t<Work> &>> running = onWorker(kind, std::move(work));
    co_return co_await std::move(running);
}

// Parts (items, with their own items) from which a list is let go on a worker.
inline constexpr qsizetype kReleasedOnWorker = 2000;

// Deletes a large value on a worker of the answers' pool, where freeing its many parts
// holds nothing; at once where no application runs (its pools end with it).
template <typename T>
void releaseOnWorker(const T *value)
{
    if (!value)
        return;
    if (!QCoreApplication::instance()) {
        delete value;
        return;
    }
    workerPool(Workers::answers).start([value] { delete value; });
}

// Lets go of a large list on a worker where this was its last holder.
template <typename T>
void releaseOnWorker(QList<T> list, qsizetype from)
{
    if (list.size() < from || !list.isDetached())
        return;
    releaseOnWorker(new const QList<T>(std::move(list)));
}

} // namespace velmora

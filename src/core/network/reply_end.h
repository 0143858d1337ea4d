#pragma once

#include "core/async/next_turn.h"

#include <QNetworkReply>
#include <QObject>

#include <coroutine>
#include <utility>

namespace velmora {

// Waits for a reply to finish, resumed on the next turn of the event loop as QCoro's own wait
// is, or for the reply to be destroyed with its network manager, which never says it finished.
// QCoro's wait would then stay suspended for good, and every coroutine that awaits the request
// with it; this one resumes once the destruction under way is over, giving false, so that the
// request ends as cancelled and nothing of it outlives its manager.
class ReplyEnd {
public:
    explicit ReplyEnd(QNetworkReply *reply)
        : _reply(reply)
    {
    }
    // The compiler may copy an awaiter before it suspends on it: a copy starts afresh.
    ReplyEnd(const ReplyEnd &other)
        : _reply(other._reply)
    {
    }
    ReplyEnd &operator=(const ReplyEnd &) = delete;
    ~ReplyEnd()
    {
        QObject::disconnect(_finished);
        QObject::disconnect(_destroyed);
    }

    [[nodiscard]] bool await_ready() const noexcept { return _reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        _waiting = waiting;
        _finished = QObject::connect(
            _reply, &QNetworkReply::finished, _reply,
            [this] {
                _stopWatching();
                std::exchange(_waiting, nullptr).resume();
            },
            Qt::QueuedConnection);
        _destroyed = QObject::connect(_reply, &QObject::destroyed, [this] {
            _stopWatching();
            _gone = true;
            resumeOnNextTurn(std::exchange(_waiting, nullptr));
        });
    }
    // False when the reply was destroyed before it finished: it must not be touched again.
    [[nodiscard]] bool await_resume() const noexcept { return !_gone; }

private:
    void _stopWatching()
    {
        QObject::disconnect(_finished);
        QObject::disconnect(_destroyed);
    }

    QNetworkReply *_reply;
    std::coroutine_handle<> _waiting;
    QMetaObject::Connection _finished;
    QMetaObject::Connection _destroyed;
    bool _gone = false;
};

} // namespace velmora

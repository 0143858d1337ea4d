#pragma once

#include <QDebug>
#include <QObject>

#include <utility>

namespace velmora {

// Signals cannot live in a template, so the notifier half of every state holder is this base.
class CubitBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CubitBase() override = default;

    [[nodiscard]] bool isClosed() const { return _closed; }

    // Closing is final: later emits are dropped and listeners hear nothing more.
    virtual void close()
    {
        if (_closed)
            return;
        _closed = true;
        Q_EMIT closed();
    }

Q_SIGNALS:
    void changed();
    void closed();

protected:
    bool _closed = false;
};

// Method-driven state holder over an immutable state S (S needs operator==).
// An emit equal to the current state is skipped once a first state was emitted,
// as listeners only care about changes.
template <typename S>
class Cubit : public CubitBase {
public:
    explicit Cubit(S initial, QObject *parent = nullptr)
        : CubitBase(parent)
        , _state(std::move(initial))
    {
    }

    [[nodiscard]] const S &state() const { return _state; }

    virtual void emit(S next)
    {
        if (_closed) {
            qWarning("Cubit: emit after close ignored");
            return;
        }
        if (_emitted && next == _state)
            return;
        _state = std::move(next);
        _emitted = true;
        Q_EMIT changed();
    }

private:
    S _state;
    bool _emitted = false;
};

} // namespace velmora

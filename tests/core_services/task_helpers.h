#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <variant>

// QCoro 0.8's waitFor never returns when the task throws, so tests wait for a wrapper that
// catches and gives either the value or the failure's text.
template <typename T>
QCoro::Task<std::variant<T, QString>> catching(QCoro::Task<T> task)
{
    try {
        T value = co_await std::move(task);
        co_return value;
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    } catch (...) {
        co_return QStringLiteral("unknown failure");
    }
}

inline QCoro::Task<std::optional<QString>> catchingVoid(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    } catch (...) {
        co_return QStringLiteral("unknown failure");
    }
    co_return std::nullopt;
}

template <typename T>
std::variant<T, QString> await(QCoro::Task<T> task)
{
    return QCoro::waitFor(catching(std::move(task)));
}

// The failure of a void task, none when it completed.
inline std::optional<QString> awaitVoid(QCoro::Task<void> task)
{
    return QCoro::waitFor(catchingVoid(std::move(task)));
}

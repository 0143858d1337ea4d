#pragma once

// What one logging category says while a CategoryLog lives, as support reads the log; every
// message still goes on to the handler before it (the test's own).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace velmora::test {

class CategoryLog {
public:
    explicit CategoryLog(const char *category)
    {
        state().category = category;
        state().lines.clear();
        state().previous = qInstallMessageHandler(&CategoryLog::handle);
    }
    ~CategoryLog() { qInstallMessageHandler(state().previous); }
    CategoryLog(const CategoryLog &) = delete;
    CategoryLog &operator=(const CategoryLog &) = delete;

    // The lines that hold `text`.
    [[nodiscard]] QStringList holding(const QString &text) const
    {
        QStringList out;
        for (const QString &line : std::as_const(state().lines))
            if (line.contains(text))
                out << line;
        return out;
    }

private:
    struct State {
        QByteArray category;
        QStringList lines;
        QtMessageHandler previous = nullptr;
    };
    static State &state()
    {
        static State held;
        return held;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (context.category && state().category == context.category)
            state().lines << message;
        if (state().previous)
            state().previous(type, context, message);
    }
};

} // namespace velmora::test

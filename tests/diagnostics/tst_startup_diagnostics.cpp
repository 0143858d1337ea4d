#include "core/services/diagnostics/startup_diagnostics.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>


using namespace velmora;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Splits one entry into its time stamp and the rest, checking the stamp's form and that it
// is the local time of the write.
QString bodyAfterTimestamp(const QString &entry)
{
    static const QRegularExpression stamp(
        QStringLiteral("^(\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}) "));
    const auto m = stamp.match(entry);
    if (!m.hasMatch())
        return QStringLiteral("<no time stamp: %1>").arg(entry.left(40));
    const QDateTime written = QDateTime::fromString(m.captured(1), Qt::ISODateWithMs);
    if (qAbs(written.secsTo(QDateTime::currentDateTime())) > 5)
        return QStringLiteral("<not the local time: %1>").arg(m.captured(1));
    return entry.mid(m.capturedLength());
}

} // namespace

class TestStartupDiagnostics : public QObject {
    Q_OBJECT
private:
    QTemporaryDir _root;
    QString _logPath;

private Q_SLOTS:
    void init()
    {
        QVERIFY(_root.isValid());
        QDir(_root.path()).removeRecursively();
        QDir().mkpath(_root.path());
        qputenv("LOCALAPPDATA", _root.path().toUtf8());
        _logPath = _root.path() + QStringLiteral("/Velmora/Owner/Logs/startup.log");
    }

    void logIsOffWithoutLocalAppData_data()
    {
        QTest::addColumn<bool>("unset");
        QTest::newRow("unset") << true;
        QTest::newRow("empty") << false;
    }
    void logIsOffWithoutLocalAppData()
    {
        QFETCH(bool, unset);
        if (unset)
            qunsetenv("LOCALAPPDATA");
        else
            qputenv("LOCALAPPDATA", QByteArray());
        // A relative fallback would land in the working folder; make that folder observable.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(_root.path()));
        StartupDiagnostics::record(QStringLiteral("startup failed"), QStringLiteral("boom"));
        QVERIFY(QDir::setCurrent(before));
        QVERIFY(!StartupDiagnostics::logFilePath().has_value());
        QCOMPARE(QDir(_root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void pathSitsUnderLocalAppData()
    {
        QCOMPARE(StartupDiagnostics::logFilePath().value_or(QString()), QDir::toNativeSeparators(_logPath));
    }

    void missingFoldersAreCreated()
    {
        const QString deep = _root.path() + QStringLiteral("/not/yet/there");
        qputenv("LOCALAPPDATA", deep.toUtf8());
        StartupDiagnostics::record(QStringLiteral("desktop window setup failed"), QStringLiteral("timed out"));
        QVERIFY(QFile::exists(deep + QStringLiteral("/Velmora/Owner/Logs/startup.log")));
    }

    void callWithoutErrorWritesNothing()
    {
        StartupDiagnostics::record(QStringLiteral("starting"));
        QVERIFY(!QFile::exists(_logPath));
        QVERIFY(!QDir(_root.path() + QStringLiteral("/Velmora")).exists());
    }

    void entryFormat_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("stack"); // "<none>" for no stack
        QTest::addColumn<QString>("expected");

        QTest::newRow("two lines without a stack")
            << "startup failed" << "boom" << "<none>" << "[app] startup failed\nboom\n";
        QTest::newRow("empty stack counts as none")
            << "startup failed" << "boom" << "" << "[app] startup failed\nboom\n";
        QTest::newRow("three lines with a stack")
            << "unhandled async error" << "bad state" << "#0 main\n#1 start"
            << "[app] unhandled async error\nbad state\n#0 main\n#1 start\n";
        QTest::newRow("multi-line error as it renders")
            << "Qt error" << "first line\nsecond line\n  third" << "<none>"
            << "[app] Qt error\nfirst line\nsecond line\n  third\n";
        QTest::newRow("empty error is still an error") << "startup failed" << "" << "<none>" << "[app] startup failed\n\n";
        QTest::newRow("persian text in UTF-8")
            << "startup failed" << "خطا در راه‌اندازی" << "<none>" << "[app] startup failed\nخطا در راه‌اندازی\n";
        QTest::newRow("secrets redacted everywhere")
            << "token Bearer abc123 for 09121234567" << "header: bearer xyz.987"
            << "#0 login(۰۹۱۲۱۲۳۴۵۶۷)\n#1 eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3"
            << "[app] token Bearer [REDACTED] for [PHONE_REDACTED]\nheader: Bearer [REDACTED]\n"
               "#0 login([PHONE_REDACTED])\n#1 [JWT_REDACTED]\n";
    }
    void entryFormat()
    {
        QFETCH(QString, message);
        QFETCH(QString, error);
        QFETCH(QString, stack);
        QFETCH(QString, expected);
        const std::optional<QString> st = stack == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(stack);
        StartupDiagnostics::record(message, error, st);
        QCOMPARE(bodyAfterTimestamp(QString::fromUtf8(readAll(_logPath))), expected);
    }

    void errorInfoOverload()
    {
        StartupDiagnostics::record(QStringLiteral("startup failed"), ErrorInfo{QStringLiteral("boom"), QString()});
        StartupDiagnostics::record(QStringLiteral("startup failed"),
                                   ErrorInfo{QStringLiteral("again"), QStringLiteral("#0 f")});
        const QStringList entries = QString::fromUtf8(readAll(_logPath)).split(QLatin1Char('\n'));
        // Two appended entries: 2 + 3 lines and the empty rest after the last line break.
        QCOMPARE(entries.size(), 6);
        QCOMPARE(bodyAfterTimestamp(entries.at(0)), QStringLiteral("[app] startup failed"));
        QCOMPARE(entries.at(1), QStringLiteral("boom"));
        QCOMPARE(bodyAfterTimestamp(entries.at(2)), QStringLiteral("[app] startup failed"));
        QCOMPARE(entries.mid(3), (QStringList{QStringLiteral("again"), QStringLiteral("#0 f"), QString()}));
    }

    void rotation_data()
    {
        QTest::addColumn<qint64>("existingSize");
        QTest::addColumn<bool>("olderBackup");
        QTest::addColumn<bool>("rotated");
        QTest::newRow("exactly 1 MiB stays") << qint64(1048576) << false << false;
        QTest::newRow("one byte more rotates") << qint64(1048577) << false << true;
        QTest::newRow("rotation replaces an older backup") << qint64(1048577) << true << true;
        QTest::newRow("no rotation keeps the backup") << qint64(1048576) << true << false;
    }
    void rotation()
    {
        QFETCH(qint64, existingSize);
        QFETCH(bool, olderBackup);
        QFETCH(bool, rotated);
        const QString oldPath = _logPath + QStringLiteral(".old");
        const QByteArray existing(existingSize, 'x');
        writeBytes(_logPath, existing);
        if (olderBackup)
            writeBytes(oldPath, QByteArrayLiteral("older backup"));

        StartupDiagnostics::record(QStringLiteral("startup failed"), QStringLiteral("boom"));

        const QByteArray log = readAll(_logPath);
        if (rotated) {
            QCOMPARE(readAll(oldPath), existing);
            QCOMPARE(bodyAfterTimestamp(QString::fromUtf8(log)), QStringLiteral("[app] startup failed\nboom\n"));
        } else {
            QCOMPARE(log.left(existingSize), existing);
            QCOMPARE(bodyAfterTimestamp(QString::fromUtf8(log.mid(existingSize))),
                     QStringLiteral("[app] startup failed\nboom\n"));
            QCOMPARE(readAll(oldPath), olderBackup ? QByteArrayLiteral("older backup") : QByteArray());
        }
    }

    void unwritableLogIsSwallowed_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("log path is a folder") << "folder";
        QTest::newRow("logs folder is a file") << "file";
        // Permissions stop nobody who runs as root (CI does): the log is a device that takes
        // no byte from anyone.
        QTest::newRow("log file refuses writes") << "full";
    }
    void unwritableLogIsSwallowed()
    {
        QFETCH(QString, obstacle);
        const QString logsDir = QFileInfo(_logPath).absolutePath();
        if (obstacle == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(_logPath));
        } else if (obstacle == QLatin1String("file")) {
            writeBytes(logsDir, QByteArrayLiteral("not a folder"));
        } else {
            QVERIFY(QDir().mkpath(logsDir));
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), _logPath));
        }

        StartupDiagnostics::record(QStringLiteral("startup failed"), QStringLiteral("lost"));

        if (obstacle == QLatin1String("full")) {
            // Left as it was: not moved aside, not replaced by a file of its own.
            QCOMPARE(QFileInfo(_logPath).symLinkTarget(), QStringLiteral("/dev/full"));
            QVERIFY(!QFileInfo::exists(_logPath + QStringLiteral(".old")));
        } else {
            QVERIFY(!QFileInfo(_logPath).isFile());
        }

        // The next call starts over: once the obstacle is gone, entries are written again.
        if (obstacle == QLatin1String("folder"))
            QVERIFY(QDir(_logPath).removeRecursively());
        else if (obstacle == QLatin1String("file"))
            QVERIFY(QFile::remove(logsDir));
        else
            QVERIFY(QFile::remove(_logPath));
        StartupDiagnostics::record(QStringLiteral("startup failed"), QStringLiteral("written"));
        QVERIFY(readAll(_logPath).endsWith("startup failed\nwritten\n"));
    }
};

QTEST_GUILESS_MAIN(TestStartupDiagnostics)
#include "tst_startup_diagnostics.moc"

/*
 * Tests how UnhandledErrorReporter limits what it sends: repeats of a failure within 60 seconds,
 * failures while signed out, and the number of keys it remembers. Harness replaces its
 * surroundings with a settable clock, a sign-in flag and a list that collects the sent reports, so
 * time passes without waiting. A test changes those fields and calls raise(), then counts reports
 * or remembered keys.
 */
#include "core/services/diagnostics/unhandled_error_reporter.h"

#include <QCoreApplication>
#include <QTest>

using namespace velmora;

namespace {

struct Harness {
    QDateTime now = QDateTime(QDate(2026, 12, 15), QTime(10, 0));
    bool signedIn = true;
    QList<UnhandledErrorReporter::Report> sent;
    // The callbacks capture this, so a Harness must stay where it was built; copying or moving it
    // would leave them on the old object.
    UnhandledErrorReporter reporter{[this] { return signedIn; },
                                    [this](UnhandledErrorReporter::Report r) -> QCoro::Task<void> {
                                        sent.append(r);
                                        co_return;
                                    },
                                    {}, [this] { return now; }};

    void raise(const QString &text, const QString &tag = QStringLiteral("app.unhandled-async"))
    {
        reporter.report(QStringLiteral("خطای async مدیریت‌نشده"), ErrorInfo{text, {}, QStringLiteral("std::runtime_error")}, tag);
        // Lets a send that waits for the event loop reach the list before the caller counts.
        QCoreApplication::processEvents();
    }
};

} // namespace

class TestUnhandledErrorReporter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameFailureAtMostOnceIn60Seconds()
    {
        Harness h;
        h.raise(QStringLiteral("boom"));
        h.now = h.now.addSecs(59);
        h.raise(QStringLiteral("boom")); // dropped, and does not move the key's time
        QCOMPARE(h.sent.size(), 1);
        h.now = h.now.addSecs(1); // exactly 60 s after the first
        h.raise(QStringLiteral("boom"));
        QCOMPARE(h.sent.size(), 2);
        // Another tag or text is another failure.
        h.raise(QStringLiteral("boom"), QStringLiteral("app.qt-error"));
        h.raise(QStringLiteral("other"));
        QCOMPARE(h.sent.size(), 4);
        QCOMPARE(h.sent.first().context.value(QStringLiteral("platform")).toString(), QStringLiteral("windows"));
    }

    void signedOutSendsNothingAndKeepsNoKey()
    {
        Harness h;
        h.signedIn = false;
        h.raise(QStringLiteral("boom"));
        QCOMPARE(h.sent.size(), 0);
        QCOMPARE(h.reporter.rememberedKeys(), 0);
        h.signedIn = true;
        h.raise(QStringLiteral("boom"));
        QCOMPARE(h.sent.size(), 1);
    }

    void oldKeysArePrunedAbove100()
    {
        Harness h;
        for (int i = 0; i < 100; ++i)
            h.raise(QStringLiteral("old %1").arg(i));
        h.now = h.now.addSecs(30);
        for (int i = 0; i < 10; ++i)
            h.raise(QStringLiteral("young %1").arg(i));
        QCOMPARE(h.reporter.rememberedKeys(), 110); // nothing is 60 s old yet
        h.now = h.now.addSecs(30);
        // 110 keys are above the limit, and the old ones are now exactly 60 s old, the young ones
        // 30 s: 110 - 100 + 1 for the trigger leaves 11.
        h.raise(QStringLiteral("trigger"));
        // The 100 keys of 60 s ago go; the young ones stay although still fewer than 100 remain.
        QCOMPARE(h.reporter.rememberedKeys(), 11);
    }
};

QTEST_GUILESS_MAIN(TestUnhandledErrorReporter)
#include "tst_unhandled_error_reporter.moc"

// The allocator's free memory goes back to the system on the trimmer's beat: memory freed
// between blocks still in use (where the allocator alone never returns it) leaves the resident
// set once a beat has passed.
#include "core/platform/allocator_trim.h"
#include "support/event_waits.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Resident pages of this process, in MiB.
double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : -1;
}

} // namespace

class TestAllocatorTrim : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void freedMemoryLeavesOnTheBeat()
    {
#if !defined(__GLIBC__)
        QSKIP("the trim is glibc's");
#endif
#if defined(__SANITIZE_ADDRESS__)
        // Its allocator holds freed blocks back in quarantine and never hands pages to glibc's,
        // so there is nothing for a trim to give back; the other builds run it.
        QSKIP("AddressSanitizer keeps freed memory itself");
#endif
        // 64 MiB in small blocks, then all but one in 64 freed: the kept ones pin the heap's top,
        // so the allocator keeps the freed pages until it is told to trim.
        constexpr int kBlocks = 256 * 1024;
        std::vector<std::unique_ptr<char[]>> blocks(kBlocks);
        for (auto &block : blocks) {
            block.reset(new char[256]);
            std::fill_n(block.get(), 256, char(1));
        }
        for (int i = 0; i < kBlocks; ++i)
            if (i % 64 != 63)
                blocks[size_t(i)].reset();
        const double before = residentMiB();
        QVERIFY(before > 0);
        QTest::qWait(150);
        // Nothing gives it back meanwhile: the control for the beat below.
        QVERIFY2(residentMiB() > before - 16, qPrintable(QString::number(before)));

        velmora::AllocatorTrim trim(std::chrono::milliseconds(50));
        QTRY_VERIFY2_WITH_TIMEOUT(residentMiB() < before - 40,
                                  qPrintable(QStringLiteral("%1 -> %2 MiB").arg(before).arg(residentMiB())), test_support::kEventWaitMs);
    }

    // A trim that falls due while the owner works waits for a second without a tap or a key
    // (a minute at most); the clock is the test's.
    void aDueTrimWaitsForAMomentWithoutInput()
    {
        auto ms = std::make_shared<qint64>(0);
        int trims = 0;
        velmora::AllocatorTrim::Options options;
        options.elapsed = [ms] { return *ms; };
        options.trim = [&trims] { ++trims; };
        velmora::AllocatorTrim trim(std::chrono::hours(1), options);
        QObject target;
        const auto input = [&target](QEvent::Type type) {
            QEvent event(type);
            QCoreApplication::sendEvent(&target, &event);
        };

        trim.beat();
        QCOMPARE(trims, 1); // no input yet

        *ms = 10000;
        input(QEvent::MouseButtonPress);
        *ms = 10400;
        trim.beat();
        QCOMPARE(trims, 1); // 400 ms after a tap
        *ms = 11000;
        trim.beat();
        QCOMPARE(trims, 2);

        // Keys without a rest: the trim waits a minute from when it fell due, no longer.
        for (qint64 t = 20000; t < 80000; t += 500) {
            *ms = t;
            input(QEvent::KeyPress);
            trim.beat();
        }
        QCOMPARE(trims, 2);
        *ms = 80000;
        input(QEvent::Wheel);
        trim.beat();
        QCOMPARE(trims, 3);

        // What is no input (painting, timers) does not hold it back.
        *ms = 90000;
        input(QEvent::Paint);
        input(QEvent::Timer);
        trim.beat();
        QCOMPARE(trims, 4);
    }

    // A trim held back runs once the rest is over, without waiting for the next beat.
    void aHeldBackTrimRunsWhenTheRestIsOver()
    {
        auto ms = std::make_shared<qint64>(0);
        int trims = 0;
        velmora::AllocatorTrim::Options options;
        options.quiet = std::chrono::milliseconds(50);
        options.elapsed = [ms] { return *ms; };
        options.trim = [&trims] { ++trims; };
        velmora::AllocatorTrim trim(std::chrono::hours(1), options);
        QObject target;
        QEvent press(QEvent::MouseButtonPress);
        QCoreApplication::sendEvent(&target, &press);
        *ms = 10;
        trim.beat();
        QCOMPARE(trims, 0);
        *ms = 100;
        QTRY_COMPARE(trims, 1);
    }
};

QTEST_MAIN(TestAllocatorTrim)
#include "tst_allocator_trim.moc"

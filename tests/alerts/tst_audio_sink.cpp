// The bundled sounds through the real player into a private PulseAudio server's null sink:
// what its monitor recorded holds the alert's and the warning's tones.

#include "core/services/audio/audio_service.h"

#include "alerts_test_support.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QtMath>

#include <cmath>

using namespace alerts_test;
using namespace std::chrono_literals;

namespace {

constexpr int kRate = 44100;

// Power of one frequency in the samples: Goertzel over 50 ms windows, added up. Over the
// whole recording the bursts of one tone could cancel each other (the warning repeats
// its 1047 Hz note every half second, an odd number of half cycles apart).
double power(const QList<double> &samples, double frequency)
{
    const double w = 2.0 * M_PI * frequency / kRate;
    const double coefficient = 2.0 * std::cos(w);
    const qsizetype window = kRate / 20;
    double total = 0;
    for (qsizetype start = 0; start + window <= samples.size(); start += window) {
        double s1 = 0, s2 = 0;
        for (qsizetype i = start; i < start + window; ++i) {
            const double s0 = samples[i] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        total += (s1 * s1 + s2 * s2 - coefficient * s1 * s2) / double(window);
    }
    return total;
}

// What the sink played while `play` ran, as mono samples in -1..1.
struct Recording {
    QList<double> samples;
    double seconds() const { return double(samples.size()) / kRate; }
    // Time above a small level: how long something sounded.
    double soundingSeconds() const
    {
        int loud = 0;
        for (double x : samples)
            if (std::abs(x) > 0.05)
                ++loud;
        return double(loud) / kRate;
    }
};

Recording record(const std::function<void()> &play, const std::function<bool()> &ended)
{
    QProcess parec;
    parec.start(QStringLiteral("parec"), {QStringLiteral("-d"), qEnvironmentVariable("VELMORA_TEST_PULSE_SINK") + QStringLiteral(".monitor"),
                                          QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                                          QStringLiteral("--rate=%1").arg(kRate), QStringLiteral("--channels=1"),
                                          QStringLiteral("--latency-msec=20")});
    Recording out;
    if (!parec.waitForStarted(3000))
        return out;
    // Play once the recording runs: the stream sends silence from then on.
    QByteArray raw;
    (void)QTest::qWaitFor([&] { return parec.bytesAvailable() > 0; }, 3000);
    play();
    (void)QTest::qWaitFor(ended, 8000);
    QTest::qWait(300);
    parec.terminate();
    parec.waitForFinished(3000);
    raw += parec.readAllStandardOutput();
    const auto *pcm = reinterpret_cast<const qint16 *>(raw.constData());
    for (qsizetype i = 0; i < raw.size() / 2; ++i)
        out.samples.append(pcm[i] / 32768.0);
    return out;
}

} // namespace

class TstAudioSink : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(assets); }

    void theSoundsReachTheSink_data()
    {
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QList<double>>("tones");
        QTest::newRow("alert") << false << QList<double>{988, 1319, 1760};
        QTest::newRow("warning") << true << QList<double>{1047, 784};
    }
    void theSoundsReachTheSink()
    {
        QFETCH(bool, warning);
        QFETCH(QList<double>, tones);
        VELMORA_REQUIRE_SERVICE(qEnvironmentVariableIsSet("VELMORA_TEST_PULSE_SINK"), "a private PulseAudio server");

        QElapsedTimer made;
        made.start();
        AudioServiceOptions options;
        options.warningPlays = 1;
        std::unique_ptr<AudioService> audio = AudioService::create(options);
        qInfo("both players made in %lld ms", made.elapsed());
        SoundPlayer &player = warning ? audio->warningPlayer() : audio->alertPlayer();
        QSignalSpy completed(&player, &SoundPlayer::completed);
        std::shared_ptr<Outcome> play;
        const Recording r = record(
            [&] { play = track(warning ? audio->playWarningRepeated() : audio->playNewOrder()); },
            [&] { return completed.count() > 0; });
        QVERIFY2(completed.count() == 1, "the sound did not play to its end");
        QVERIFY(play && play->done && !play->error);
        // The null sink runs on a timer of its own, which a busy machine stretches: how long
        // it sounded is only checked loosely, the tones strictly.
        QVERIFY2(r.soundingSeconds() > 0.2, qPrintable(QStringLiteral("sounded %1 s of %2 s recorded")
                                                           .arg(r.soundingSeconds())
                                                           .arg(r.seconds())));
        const double quiet = std::max(power(r.samples, 500), power(r.samples, 2600));
        for (double tone : tones)
            QVERIFY2(power(r.samples, tone) > 20 * quiet,
                     qPrintable(QStringLiteral("%1 Hz: %2 against %3").arg(tone).arg(power(r.samples, tone)).arg(quiet)));
    }

    // The warning stopped at once, while its player is still opening the sound server's
    // stream: the sink hears nothing, and nothing plays on.
    void warningStoppedWhileStartingIsSilent()
    {
        VELMORA_REQUIRE_SERVICE(qEnvironmentVariableIsSet("VELMORA_TEST_PULSE_SINK"), "a private PulseAudio server");
        std::unique_ptr<AudioService> audio = AudioService::create();
        audio->prepare();
        SoundPlayer &player = audio->warningPlayer();
        QSignalSpy completed(&player, &SoundPlayer::completed);
        std::shared_ptr<Outcome> repetition;
        std::shared_ptr<Outcome> stop;
        const Recording r = record(
            [&] {
                repetition = track(audio->playWarningRepeated());
                stop = track(audio->stopWarning());
            },
            [&] { return repetition && repetition->done && stop && stop->done; });
        QVERIFY(repetition->done && !repetition->error);
        QVERIFY(stop->done && !stop->error);
        QVERIFY(!audio->isWarningRepeating());
        QCOMPARE(completed.count(), 0);
        QVERIFY2(r.seconds() > 0.2, qPrintable(QStringLiteral("recorded %1 s").arg(r.seconds())));
        QVERIFY2(r.soundingSeconds() < 0.01, qPrintable(QStringLiteral("sounded %1 s of %2 s recorded")
                                                            .arg(r.soundingSeconds())
                                                            .arg(r.seconds())));
    }
};

QTEST_GUILESS_MAIN(TstAudioSink)
#include "tst_audio_sink.moc"

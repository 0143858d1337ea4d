// The order sounds with a player the test drives (alerts one after another, the warning's
// five plays, stopping and restarting it, a player that never starts), and the real
// player reaching the end of both bundled sounds without an audio device.

#include "core/services/audio/audio_service.h"
#include "core/services/audio/qt_sound_player.h"

#include "alerts_test_support.h"
#include "support/held_calls.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

using namespace alerts_test;
using namespace std::chrono_literals;

namespace {

QCoro::Task<void> startAfter(std::chrono::milliseconds delay, QPointer<SoundPlayer> player)
{
    co_await QCoro::sleepFor(delay);
    if (player)
        Q_EMIT player->started();
}

// Writes "<name>:stop", "<name>:play <file>" and "<name>:started" to the log. A play
// starts after `startDelay`; the next one fails (`failNext`) or never starts (`stallNext`).
// A stop takes until `stopGate` finishes when one is set. `playing` is what a listener
// would hear: on from a start until the next stop.
class FakePlayer final : public SoundPlayer {
public:
    FakePlayer(QString name, QStringList &log)
        : _name(std::move(name))
        , _log(log)
    {
    }
    QCoro::Task<void> play(QUrl source) override
    {
        _log << _name + QStringLiteral(":play ") + source.fileName();
        playTimes.append(clock.elapsed());
        if (std::exchange(failNext, false))
            return failWith(QStringLiteral("decoder missing"));
        if (std::exchange(stallNext, false))
            return _stalled.wait();
        return _start();
    }
    QCoro::Task<void> stop() override
    {
        _log << _name + QStringLiteral(":stop");
        ++stops;
        playing = false;
        if (stopGate)
            return waitFor(stopGate);
        return done();
    }
    // The sound played to its end.
    void complete() { Q_EMIT completed(); }

    std::chrono::milliseconds startDelay{0};
    bool stallNext = false;
    bool failNext = false;
    bool completeAtOnce = false;
    bool playing = false;
    std::shared_ptr<Completion> stopGate;
    int stops = 0;
    QList<qint64> playTimes;
    QElapsedTimer clock;

private:
    QCoro::Task<void> _start()
    {
        QPointer<SoundPlayer> self(this);
        if (startDelay.count() > 0)
            co_await startAfter(startDelay, self);
        if (!self)
            co_return;
        playing = true;
        _log << _name + QStringLiteral(":started");
        if (completeAtOnce)
            QTimer::singleShot(0, this, [this] { complete(); });
    }

    QString _name;
    QStringList &_log;
    velmora::test::HeldCalls _stalled;
};

struct Sounds {
    QStringList log;
    FakePlayer *alert = nullptr;
    FakePlayer *warning = nullptr;
    std::unique_ptr<AudioService> audio;

    explicit Sounds(AudioServiceOptions options = fast())
    {
        auto a = std::make_unique<FakePlayer>(QStringLiteral("alert"), log);
        auto w = std::make_unique<FakePlayer>(QStringLiteral("warning"), log);
        alert = a.get();
        warning = w.get();
        alert->clock.start();
        warning->clock.start();
        audio = std::make_unique<AudioService>(std::move(a), std::move(w), options);
    }
    static AudioServiceOptions fast()
    {
        AudioServiceOptions o;
        o.startLimit = 200ms;
        o.warningPlayLimit = 40ms;
        return o;
    }
    [[nodiscard]] int plays(const QString &player) const
    {
        return int(log.filter(player + QStringLiteral(":play")).size());
    }
};

} // namespace

class TstAudioService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(assets); }

    // Three orders within a second: three plays, one after another, each from the start.
    void alertsPlayOneAfterAnother()
    {
        Sounds s;
        s.alert->startDelay = 30ms;
        auto first = startTask(s.audio->playNewOrder());
        auto second = startTask(s.audio->playNewOrder());
        auto third = startTask(s.audio->playNewOrder());
        QTRY_VERIFY(third->isDone());
        QVERIFY(first->isDone() && second->isDone());
        const QStringList once{"alert:stop", "alert:play alert.mp3", "alert:started"};
        QCOMPARE(s.log, once + once + once);
    }

    // A play that fails, and one that never starts, fail their own callers only; the
    // next alert plays.
    void brokenPlaysDoNotHoldBackLaterOnes_data()
    {
        QTest::addColumn<bool>("stall");
        QTest::newRow("the player fails") << false;
        QTest::newRow("the player never starts") << true;
    }
    void brokenPlaysDoNotHoldBackLaterOnes()
    {
        QFETCH(bool, stall);
        Sounds s;
        s.alert->stallNext = stall;
        s.alert->failNext = !stall;
        QElapsedTimer clock;
        clock.start();
        auto broken = startTask(s.audio->playNewOrder());
        auto next = startTask(s.audio->playNewOrder());
        QTRY_VERIFY(broken->isDone());
        if (stall)
            QVERIFY2(clock.elapsed() >= 190 && clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        const std::optional<QString> error = errorOf(Completion::wait(broken));
        QVERIFY2(error, "the broken play must fail its caller");
        if (stall)
            QVERIFY2(error->contains(QStringLiteral("did not start within 200 ms")), qPrintable(*error));
        QTRY_VERIFY(next->isDone());
        QCOMPARE(s.plays(QStringLiteral("alert")), 2);
        QVERIFY(!errorOf(Completion::wait(next)));
        QVERIFY(s.log.endsWith(QStringLiteral("alert:started")));
    }

    // A warning whose sound never reports its end plays five times, one limit apart.
    void warningPlaysFiveTimes()
    {
        Sounds s;
        auto repetition = startTask(s.audio->playWarningRepeated());
        QVERIFY(s.audio->isWarningRepeating());
        QTRY_VERIFY_WITH_TIMEOUT(repetition->isDone(), 3000);
        QCOMPARE(s.plays(QStringLiteral("warning")), 5);
        const QList<qint64> &at = s.warning->playTimes;
        for (int i = 1; i < at.size(); ++i)
            QVERIFY2(at[i] - at[i - 1] >= 35, qPrintable(QStringLiteral("play %1 came after %2 ms").arg(i).arg(at[i] - at[i - 1])));
        QVERIFY(!s.audio->isWarningRepeating());
        QCOMPARE(s.plays(QStringLiteral("alert")), 0);
    }

    // A sound that ends moves on to the next play at once.
    void warningEndsEachPlayWithItsSound()
    {
        AudioServiceOptions options = Sounds::fast();
        options.warningPlayLimit = 10s;
        Sounds s(options);
        s.warning->completeAtOnce = true;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!errorOf(s.audio->playWarningRepeated()));
        QCOMPARE(s.plays(QStringLiteral("warning")), 5);
        QVERIFY(clock.elapsed() < 2000);
    }

    // Stopping during the third play silences at once; no fourth play starts.
    void stopDuringTheThirdPlay()
    {
        AudioServiceOptions options = Sounds::fast();
        options.warningPlayLimit = 10s;
        Sounds s(options);
        auto repetition = startTask(s.audio->playWarningRepeated());
        s.warning->complete();
        QTRY_COMPARE(s.plays(QStringLiteral("warning")), 2);
        s.warning->complete();
        QTRY_COMPARE(s.plays(QStringLiteral("warning")), 3);
        const int stopsBefore = s.warning->stops;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!errorOf(s.audio->stopWarning()));
        QTRY_VERIFY(repetition->isDone());
        QVERIFY(clock.elapsed() < 1000);
        QVERIFY(s.warning->stops > stopsBefore);
        QTest::qWait(80);
        QCOMPARE(s.plays(QStringLiteral("warning")), 3);
        QVERIFY(!s.audio->isWarningRepeating());
    }

    // A stop that comes while the warning is still starting (its player still opening the
    // sound, or still stopping what played before) leaves nothing playing and no play to come.
    void stopWhileTheWarningStarts_data()
    {
        QTest::addColumn<bool>("whileStopping");
        QTest::newRow("the play is starting") << false;
        QTest::newRow("the player is stopping the sound before") << true;
    }
    void stopWhileTheWarningStarts()
    {
        QFETCH(bool, whileStopping);
        AudioServiceOptions options = Sounds::fast();
        options.warningPlayLimit = 10s;
        Sounds s(options);
        s.warning->startDelay = 30ms;
        if (whileStopping)
            s.warning->stopGate = std::make_shared<Completion>();
        auto repetition = startTask(s.audio->playWarningRepeated());
        if (!whileStopping)
            QTRY_COMPARE(s.plays(QStringLiteral("warning")), 1);
        QVERIFY(!s.log.contains(QStringLiteral("warning:started")));
        auto stopped = startTask(s.audio->stopWarning());
        QVERIFY(!s.audio->isWarningRepeating());
        if (whileStopping)
            s.warning->stopGate->finish();
        QTRY_VERIFY(stopped->isDone());
        // The repetition ends only after its play has started or failed: what plays now stays.
        QTRY_VERIFY(repetition->isDone());
        QVERIFY2(!s.warning->playing, qPrintable(s.log.join(QStringLiteral(", "))));
        QVERIFY(s.plays(QStringLiteral("warning")) <= 1);
        QVERIFY(!s.audio->isWarningRepeating());
    }

    // Starting the warning while it repeats ends the old repetition; the new one has its
    // own five plays.
    void restartWhileRepeating()
    {
        AudioServiceOptions options = Sounds::fast();
        options.warningPlayLimit = 10s;
        Sounds s(options);
        auto first = startTask(s.audio->playWarningRepeated());
        s.warning->complete();
        QTRY_COMPARE(s.plays(QStringLiteral("warning")), 2);
        s.warning->completeAtOnce = true;
        auto second = startTask(s.audio->playWarningRepeated());
        QTRY_VERIFY(first->isDone());
        QTRY_VERIFY(second->isDone());
        QCOMPARE(s.plays(QStringLiteral("warning")), 2 + 5);
    }

    // The alert sounds while the warning repeats: two players.
    void alertDuringTheWarning()
    {
        AudioServiceOptions options = Sounds::fast();
        options.warningPlayLimit = 10s;
        Sounds s(options);
        auto repetition = startTask(s.audio->playWarningRepeated());
        QVERIFY(!errorOf(s.audio->playNewOrder()));
        QVERIFY(s.audio->isWarningRepeating());
        QCOMPARE(s.plays(QStringLiteral("alert")), 1);
        QVERIFY(!errorOf(s.audio->stopWarning()));
        QTRY_VERIFY(repetition->isDone());
    }

    // A warning play that fails ends the repetition with its error.
    void failingWarningEndsTheRepetition()
    {
        Sounds s;
        s.warning->failNext = true;
        QVERIFY(errorOf(s.audio->playWarningRepeated()));
        QVERIFY(!s.audio->isWarningRepeating());
    }

    // The real player and the bundled sounds, into the private sound server's null sink: both
    // start and reach their end.
    void bundledSoundsPlayToTheirEnd_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("alert") << "qrc:/assets/sounds/alert.mp3";
        QTest::newRow("warning") << "qrc:/assets/sounds/warning.mp3";
    }
    void bundledSoundsPlayToTheirEnd()
    {
        QFETCH(QString, source);
        VELMORA_REQUIRE_SERVICE(qEnvironmentVariableIsSet("VELMORA_TEST_PULSE_SINK"), "a private PulseAudio server");
        QtSoundPlayer player;
        QSignalSpy started(&player, &SoundPlayer::started);
        QSignalSpy completed(&player, &SoundPlayer::completed);
        QVERIFY(!errorOf(player.play(QUrl(source))));
        QVERIFY(started.count() >= 1);
        QVERIFY(player.isPlaying());
        QVERIFY(completed.wait(8000));
        QVERIFY(!player.isPlaying());
    }

    // Stop and play again (how an alert restarts) rewinds the playing sound: it ends a whole
    // sound's length after the restart. A stop alone silences it.
    void restartRewindsAndStopSilences()
    {
        VELMORA_REQUIRE_SERVICE(qEnvironmentVariableIsSet("VELMORA_TEST_PULSE_SINK"), "a private PulseAudio server");
        QtSoundPlayer player;
        QSignalSpy completed(&player, &SoundPlayer::completed);
        const QUrl alert(QStringLiteral("qrc:/assets/sounds/alert.mp3"));
        // The restart must come well inside the 0.9 s sound; a busy machine may oversleep,
        // and then the round is played again.
        QElapsedTimer sinceRestart;
        bool restarted = false;
        for (int round = 0; round < 5 && !restarted; ++round) {
            QTRY_VERIFY(!player.isPlaying());
            completed.clear();
            QElapsedTimer sincePlay;
            sincePlay.start();
            QVERIFY(!errorOf(player.play(alert)));
            QTest::qWait(200);
            if (sincePlay.elapsed() > 450 || !player.isPlaying()) {
                QVERIFY(!completed.isEmpty() || completed.wait(5000));
                continue;
            }
            sinceRestart.start();
            QVERIFY(!errorOf(player.stop()));
            QVERIFY(!errorOf(player.play(alert)));
            restarted = true;
        }
        QVERIFY(restarted);
        QVERIFY(player.isPlaying());
        QVERIFY(completed.wait(5000));
        QVERIFY2(sinceRestart.elapsed() >= 600, qPrintable(QString::number(sinceRestart.elapsed())));
        QCOMPARE(completed.count(), 1);
        completed.clear();

        QVERIFY(!errorOf(player.play(alert)));
        QVERIFY(!errorOf(player.stop()));
        QTRY_VERIFY(!player.isPlaying());
        QTest::qWait(1200);
        QCOMPARE(completed.count(), 0);
    }

    // A restart that comes after the sound has played out, while its end is still on its way
    // to this thread, plays the sound again instead of taking that end for its own.
    void restartJustAfterTheEndPlaysAgain()
    {
        VELMORA_REQUIRE_SERVICE(qEnvironmentVariableIsSet("VELMORA_TEST_PULSE_SINK"), "a private PulseAudio server");
        QtSoundPlayer player;
        QSignalSpy completed(&player, &SoundPlayer::completed);
        const QUrl alert(QStringLiteral("qrc:/assets/sounds/alert.mp3"));
        QVERIFY(!errorOf(player.play(alert)));
        // The sound (0.9 s) plays to its end while this thread does not look.
        QTest::qSleep(2500);
        QVERIFY(player.isPlaying());
        QVERIFY(!errorOf(player.stop()));
        QVERIFY(!errorOf(player.play(alert)));
        QElapsedTimer sinceRestart;
        sinceRestart.start();
        QVERIFY(completed.wait(5000));
        QVERIFY2(sinceRestart.elapsed() >= 600, qPrintable(QString::number(sinceRestart.elapsed())));
        QCOMPARE(completed.count(), 1);
    }

    // Without a sound server the play still returns, the player ends up stopped with the
    // reason logged, and the next play tries the server again.
    void noSoundServerStopsAndSaysWhy()
    {
        const QByteArray server = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nonexistent/velmora-no-sound-server");
        QtSoundPlayer player;
        QSignalSpy completed(&player, &SoundPlayer::completed);
        const QUrl alert(QStringLiteral("qrc:/assets/sounds/alert.mp3"));
        for (int attempt = 0; attempt < 2; ++attempt) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^sound: the sound server could not be reached")));
            QVERIFY(!errorOf(player.play(alert)));
            QTRY_VERIFY(!player.isPlaying());
        }
        QCOMPARE(completed.count(), 0);
        if (server.isNull())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", server);
    }
};

QTEST_MAIN(TstAudioService)
#include "tst_audio_service.moc"

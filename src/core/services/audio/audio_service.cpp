/*
 * Runs two independent sound sequences, each on its own player. Alerts form a chain: a call swaps
 * its own Completion into _playChain and waits for the one it took out. The warning is a loop that
 * ends early through the Completion in _warningCancel, which a stop, a newer repetition or the
 * destructor finishes. Both run as static coroutines holding a QPointer, because the service may
 * be destroyed while they are suspended, so they check it after a wait before using the service
 * again.
 */
#include "core/services/audio/audio_service.h"

#include "core/async/timeout.h"
#include "core/services/audio/qt_sound_player.h"
#include "core/services/websocket/signal_wait.h"
#include "core/utils/error_info.h"

namespace velmora {
namespace {

// Finishes the chain step however the play went: one broken play never blocks later ones.
struct FinishOnExit {
    std::shared_ptr<Completion> step;
    ~FinishOnExit() { step->finish(); }
};

// The chain's initial value: the first alert finds its predecessor already done and need not wait.
std::shared_ptr<Completion> finished()
{
    auto done = std::make_shared<Completion>();
    done->finish();
    return done;
}

} // namespace

AudioService::AudioService(std::unique_ptr<SoundPlayer> alertPlayer, std::unique_ptr<SoundPlayer> warningPlayer,
                           AudioServiceOptions options, QObject *parent)
    : QObject(parent)
    , _alertPlayer(std::move(alertPlayer))
    , _warningPlayer(std::move(warningPlayer))
    , _options(std::move(options))
    , _playChain(finished())
{
}

AudioService::~AudioService()
{
    // Wakes a repetition that is waiting for its sound to end, which could otherwise stay
    // suspended until the play limit runs out.
    if (_warningCancel)
        _warningCancel->finish();
}

std::unique_ptr<AudioService> AudioService::create(AudioServiceOptions options)
{
    return std::make_unique<AudioService>(std::make_unique<QtSoundPlayer>(), std::make_unique<QtSoundPlayer>(),
                                          std::move(options));
}

void AudioService::prepare()
{
    _alertPlayer->prepare();
    _warningPlayer->prepare();
}

QCoro::Task<void> AudioService::_startWithin(SoundPlayer *player, QUrl source, std::chrono::milliseconds limit)
{
    try {
        // Only the timeout is reworded, to name the sound and the limit (2000 ms by default); an
        // error thrown by the player itself passes through unchanged.
        co_await withTimeout(player->play(source), limit);
    } catch (const TimeoutError &) {
        throw AppError(QStringLiteral("the sound %1 did not start within %2 ms").arg(source.toString()).arg(limit.count()));
    }
}

QCoro::Task<void> AudioService::playNewOrder()
{
    auto step = std::make_shared<Completion>();
    // The swap happens within the call, so call order fixes play order: of alerts A, B and C, B
    // waits for A's step and C for B's, even when A is still starting.
    std::shared_ptr<Completion> previous = std::exchange(_playChain, step);
    return _alertStep(QPointer<AudioService>(this), std::move(previous), std::move(step));
}

QCoro::Task<void> AudioService::_alertStep(QPointer<AudioService> self, std::shared_ptr<Completion> previous,
                                           std::shared_ptr<Completion> step)
{
    // The step finishes when this coroutine ends, which is once the sound has started or failed,
    // not once it has played out. The next alert may therefore stop and restart a sound that is
    // still playing.
    FinishOnExit finish{step};
    // Steps finish without an error, so waiting never throws here.
    co_await Completion::wait(previous);
    if (!self)
        throw AppError(QStringLiteral("the sound service is gone"));
    co_await self->_alertPlayer->stop();
    if (!self)
        throw AppError(QStringLiteral("the sound service is gone"));
    co_await _startWithin(self->_alertPlayer.get(), self->_options.alertSource, self->_options.startLimit);
}

QCoro::Task<void> AudioService::playWarningRepeated()
{
    return _repeatWarning(QPointer<AudioService>(this));
}

QCoro::Task<void> AudioService::_repeatWarning(QPointer<AudioService> self)
{
    // This repetition is the one a stop ends from here on, while its player is still
    // silencing what played before too.
    auto cancel = std::make_shared<Completion>();
    // The new Completion is in place before the old one is finished, so the old repetition, on its
    // way out, finds that the member is no longer its own and leaves it alone.
    if (std::shared_ptr<Completion> previous = std::exchange(self->_warningCancel, cancel); previous && !previous->isDone())
        previous->finish();
    struct ClearOnExit {
        QPointer<AudioService> self;
        std::shared_ptr<Completion> cancel;
        ~ClearOnExit()
        {
            // Without the comparison, an older repetition ending late would drop the newer one's
            // Completion, and stopWarning could no longer cancel that one.
            if (self && self->_warningCancel == cancel)
                self->_warningCancel.reset();
        }
    } clear{self, cancel};

    const AudioServiceOptions options = self->_options;
    // With the defaults, five plays of up to 2 s to start and 10 s to sound take about a minute at
    // most, stops aside. A start that fails throws and ends the whole repetition.
    for (int play = 0; play < options.warningPlays && !cancel->isDone(); ++play) {
        SoundPlayer *player = self->_warningPlayer.get();
        co_await player->stop();
        if (!self || cancel->isDone())
            co_return;
        auto completed = std::make_shared<Completion>();
        Completion *raw = completed.get();
        // Connected before the play starts, so that even a very short sound's end is noticed. The
        // Completion is also the connection's context: when it is destroyed at the end of the
        // round, the connection goes too and raw is not used again.
        QObject::connect(player, &SoundPlayer::completed, raw, [raw] { raw->finish(); });
        co_await _startWithin(player, options.warningSource, options.startLimit);
        if (!self)
            co_return;
        if (cancel->isDone()) {
            // Cancelled while the play was starting: it must not sound on.
            co_await player->stop();
            co_return;
        }
        std::vector<std::shared_ptr<Completion>> ends;
        ends.push_back(completed);
        ends.push_back(cancel);
        // A cancel that ends this wait is seen by the loop condition. No stop is needed here,
        // since stopWarning and a newer repetition each stop the player themselves.
        co_await waitFirst(std::move(ends), options.warningPlayLimit);
        if (!self)
            co_return;
    }
}

QCoro::Task<void> AudioService::stopWarning()
{
    // Cancelling comes before the stop, so the loop cannot begin another play while the player is
    // being silenced. With no repetition running, only the stop remains.
    std::shared_ptr<Completion> cancel = std::exchange(_warningCancel, nullptr);
    if (cancel && !cancel->isDone())
        cancel->finish();
    co_await _warningPlayer->stop();
}

} // namespace velmora

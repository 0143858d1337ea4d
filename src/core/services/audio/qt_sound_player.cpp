#include "core/services/audio/qt_sound_player.h"

#include "core/platform/program_module.h"
#include "core/utils/error_info.h"

#include <QDebug>
#include <QTimer>

namespace velmora {
namespace {

using State = MediaBackend::State;
using Status = MediaBackend::Status;

} // namespace

QtSoundPlayer::QtSoundPlayer(QObject *parent)
    : SoundPlayer(parent)
{
}

void QtSoundPlayer::prepare()
{
    try {
        _ensureBackend();
    } catch (const AppError &error) {
        // The first play tries again and fails its caller with this reason.
        qWarning().noquote() << "the sound player could not be prepared:" << error.text();
    }
}

void QtSoundPlayer::_ensureBackend()
{
    if (_player)
        return;
    auto *create = ProgramModule::function<CreateMediaBackend>(kAudioModule, kCreateMediaBackend);
    MediaBackend::Events events;
    events.stateChanged = [this](State state) { Q_EMIT _mediaStateChanged(int(state)); };
    events.statusChanged = [this](Status status) { Q_EMIT _mediaStatusChanged(int(status)); };
    events.error = [this](const QString &text) { Q_EMIT _mediaError(text); };
    _player.reset(create(std::move(events)));
    connect(this, &QtSoundPlayer::_mediaStateChanged, this, [this](int state) {
        if (State(state) == State::Playing)
            Q_EMIT started();
    });
    connect(this, &QtSoundPlayer::_mediaStatusChanged, this, [this](int status) {
        if (Status(status) == Status::EndOfMedia)
            Q_EMIT completed();
    });
    // A failure after the play has started reaches no caller: it is logged.
    connect(this, &QtSoundPlayer::_mediaError, this, [](const QString &text) {
        qWarning().noquote() << "sound:" << text;
    });
}

QtSoundPlayer::~QtSoundPlayer() = default;

bool QtSoundPlayer::isPlaying() const
{
    return _player && _player->state() == State::Playing;
}

QCoro::Task<void> QtSoundPlayer::play(QUrl source)
{
    // A play right after stop() (how every alert restarts its sound) takes back the stop that
    // has not run yet and rewinds the playing sound instead of opening a new stream.
    _ensureBackend();
    const bool restart = _stopPending && _player->source() == source && _player->state() == State::Playing;
    _stopPending = false;
    if (restart) {
        _player->setPosition(0);
        Q_EMIT started();
        co_return;
    }

    if (_player->state() != State::Stopped)
        _player->stop();
    if (_player->source() != source)
        _player->setSource(source);
    // Started from inside the call; a failure later is logged (see _ensureBackend).
    _player->play();
    co_return;
}

QCoro::Task<void> QtSoundPlayer::stop()
{
    // Silenced on the next turn of the event loop, unless a play comes first (above).
    if (!_player || _player->state() == State::Stopped || _stopPending)
        co_return;
    _stopPending = true;
    QTimer::singleShot(0, this, [this] {
        if (!_stopPending)
            return;
        _stopPending = false;
        _player->stop();
    });
    co_return;
}

} // namespace velmora

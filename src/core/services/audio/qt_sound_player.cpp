#include "core/services/audio/qt_sound_player.h"

#include "core/async/completion.h"
#include "core/utils/error_info.h"
#include "core/utils/resource_file.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>

namespace velmora {
namespace {

void useGStreamer()
{
    // Read once, when the first media object is made.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
}

} // namespace

QtSoundPlayer::QtSoundPlayer(QObject *parent)
    : SoundPlayer(parent)
{
}

void QtSoundPlayer::prepare()
{
    if (_player)
        return;
    useGStreamer();
    _output = std::make_unique<QAudioOutput>();
    _player = std::make_unique<QMediaPlayer>();
    _player->setAudioOutput(_output.get());
    connect(_player.get(), &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::PlayingState)
            Q_EMIT started();
    });
    connect(_player.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            Q_EMIT completed();
    });
}

QtSoundPlayer::~QtSoundPlayer()
{
    // The player goes before the output it plays into.
    _player.reset();
    _output.reset();
}

bool QtSoundPlayer::isPlaying() const
{
    return _player && _player->playbackState() == QMediaPlayer::PlayingState;
}

QCoro::Task<void> QtSoundPlayer::play(QUrl source)
{
    // A play right after stop() (how every alert restarts its sound) takes back the stop that
    // has not run yet and rewinds the playing sound: stopping and starting a GStreamer
    // pipeline costs tens of milliseconds each time, and a stop that meets a pipeline still
    // changing state blocks the event loop for up to a second.
    prepare();
    const bool restart = _stopPending && _player->source() == _playable(source)
                         && _player->playbackState() == QMediaPlayer::PlayingState;
    _stopPending = false;
    if (restart) {
        _player->setPosition(0);
        Q_EMIT started();
        co_return;
    }

    auto outcome = std::make_shared<Completion>();
    Completion *raw = outcome.get();
    // Connected before play(): GStreamer reports PlayingState from inside the call.
    connect(_player.get(), &QMediaPlayer::playbackStateChanged, raw, [raw](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::PlayingState)
            raw->finish();
    });
    connect(_player.get(), &QMediaPlayer::errorOccurred, raw, [raw](QMediaPlayer::Error, const QString &text) {
        raw->finish(std::make_exception_ptr(AppError(QStringLiteral("the sound could not play: ") + text)));
    });
    connect(_player.get(), &QObject::destroyed, raw, [raw] {
        raw->finish(std::make_exception_ptr(AppError(QStringLiteral("the sound player is gone"))));
    });
    if (_player->playbackState() != QMediaPlayer::StoppedState)
        _player->stop();
    const QUrl playable = _playable(source);
    if (_player->source() != playable)
        _player->setSource(playable);
    _player->play();
    if (_player->playbackState() == QMediaPlayer::PlayingState)
        raw->finish();
    co_await Completion::wait(outcome);
}

QCoro::Task<void> QtSoundPlayer::stop()
{
    // Silenced on the next turn of the event loop, unless a play comes first (above).
    if (!_player || _player->playbackState() == QMediaPlayer::StoppedState || _stopPending)
        co_return;
    _stopPending = true;
    QTimer::singleShot(0, this, [this] {
        if (_stopPending)
            _stopNow();
    });
    co_return;
}

QUrl QtSoundPlayer::_playable(const QUrl &source)
{
    // A resource plays from a file copy: GStreamer reads a resource as a stream, and
    // rewinding such a stream while it plays ends the sound at once.
    if (source.scheme() != QLatin1String("qrc"))
        return source;
    auto it = _files.constFind(source);
    if (it == _files.constEnd()) {
        const QString file = resourceAsFile(QLatin1Char(':') + source.path());
        it = _files.insert(source, file.isEmpty() ? source : QUrl::fromLocalFile(file));
    }
    return *it;
}

void QtSoundPlayer::_stopNow()
{
    if (_player->mediaStatus() != QMediaPlayer::LoadingMedia) {
        _stopPending = false;
        _player->stop();
        return;
    }
    // Still loading its media: stopping now would block inside GStreamer, so the stop waits
    // (still pending, so that a play meanwhile takes it back) until the media has loaded.
    auto *once = new QObject(this);
    auto finish = [this, once] {
        once->deleteLater();
        if (_stopPending) {
            _stopPending = false;
            _player->stop();
        }
    };
    connect(_player.get(), &QMediaPlayer::mediaStatusChanged, once, finish);
    QTimer::singleShot(1000, once, finish);
}

} // namespace velmora

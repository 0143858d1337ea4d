#include "core/services/audio/qt_sound_player.h"

#include "core/async/completion.h"
#include "core/utils/error_info.h"

#include <QAudioOutput>
#include <QMediaPlayer>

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
    return _player->playbackState() == QMediaPlayer::PlayingState;
}

QCoro::Task<void> QtSoundPlayer::play(QUrl source)
{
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
    if (_player->source() != source)
        _player->setSource(source);
    else
        _player->setPosition(0);
    _player->play();
    if (_player->playbackState() == QMediaPlayer::PlayingState)
        raw->finish();
    co_await Completion::wait(outcome);
}

QCoro::Task<void> QtSoundPlayer::stop()
{
    _player->stop();
    co_return;
}

} // namespace velmora

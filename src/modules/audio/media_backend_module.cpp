// The media pipeline behind QtSoundPlayer, kept out of the program's start (see
// ProgramModule and MediaBackend).
#include "core/services/audio/media_backend.h"

#include <QAudioOutput>
#include <QMediaPlayer>

#include <memory>

namespace velmora {
namespace {

MediaBackend::State stateOf(QMediaPlayer::PlaybackState state)
{
    switch (state) {
    case QMediaPlayer::PlayingState:
        return MediaBackend::State::Playing;
    case QMediaPlayer::PausedState:
        return MediaBackend::State::Paused;
    case QMediaPlayer::StoppedState:
        break;
    }
    return MediaBackend::State::Stopped;
}

MediaBackend::Status statusOf(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::LoadingMedia)
        return MediaBackend::Status::Loading;
    if (status == QMediaPlayer::EndOfMedia)
        return MediaBackend::Status::EndOfMedia;
    return MediaBackend::Status::Other;
}

class QtMediaBackend final : public MediaBackend {
public:
    explicit QtMediaBackend(Events events)
        : _events(std::move(events))
    {
        // Read once, when the first media object is made. Only the GStreamer backend is
        // used: Qt's FFmpeg backend of this Qt version crashes on machines without an
        // audio device.
        if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
            qputenv("QT_MEDIA_BACKEND", "gstreamer");
        _output = std::make_unique<QAudioOutput>();
        _player = std::make_unique<QMediaPlayer>();
        _player->setAudioOutput(_output.get());
        QObject::connect(_player.get(), &QMediaPlayer::playbackStateChanged, _player.get(),
                         [this](QMediaPlayer::PlaybackState state) {
                             if (_events.stateChanged)
                                 _events.stateChanged(stateOf(state));
                         });
        QObject::connect(_player.get(), &QMediaPlayer::mediaStatusChanged, _player.get(),
                         [this](QMediaPlayer::MediaStatus status) {
                             if (_events.statusChanged)
                                 _events.statusChanged(statusOf(status));
                         });
        QObject::connect(_player.get(), &QMediaPlayer::errorOccurred, _player.get(),
                         [this](QMediaPlayer::Error, const QString &text) {
                             if (_events.error)
                                 _events.error(text);
                         });
    }

    ~QtMediaBackend() override
    {
        // The player goes before the output it plays into, and reports nothing on its way.
        _player->disconnect();
        _player.reset();
        _output.reset();
    }

    State state() const override { return stateOf(_player->playbackState()); }
    Status status() const override { return statusOf(_player->mediaStatus()); }
    QUrl source() const override { return _player->source(); }
    void setSource(const QUrl &source) override { _player->setSource(source); }
    void setPosition(qint64 milliseconds) override { _player->setPosition(milliseconds); }
    void play() override { _player->play(); }
    void stop() override { _player->stop(); }

private:
    Events _events;
    std::unique_ptr<QAudioOutput> _output;
    std::unique_ptr<QMediaPlayer> _player;
};

} // namespace
} // namespace velmora

extern "C" Q_DECL_EXPORT velmora::MediaBackend *velmora_create_media_backend(velmora::MediaBackend::Events events)
{
    return new velmora::QtMediaBackend(std::move(events));
}

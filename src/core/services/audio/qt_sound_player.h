#pragma once

#include "core/services/audio/media_backend.h"
#include "core/services/audio/sound_player.h"

#include <QHash>
#include <QUrl>

#include <memory>

namespace velmora {

// A SoundPlayer over QMediaPlayer and its QAudioOutput (in the audio module's MediaBackend),
// made by prepare() (or the first play): the first audio device query of a process takes a noticeable part of a second, which
// must fall neither on the first frame nor on the first order. Started means PlayingState, completed means EndOfMedia. A
// stop takes effect on the next turn of the event loop, so that stop-then-play rewinds the
// sound that plays instead of rebuilding the pipeline.
// Only the GStreamer backend is used (Qt's FFmpeg backend of this Qt version crashes on
// machines without an audio device).
class QtSoundPlayer final : public SoundPlayer {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QtSoundPlayer)
public:
    explicit QtSoundPlayer(QObject *parent = nullptr);
    ~QtSoundPlayer() override;

    QCoro::Task<void> play(QUrl source) override;
    QCoro::Task<void> stop() override;
    void prepare() override;

    [[nodiscard]] bool isPlaying() const;

Q_SIGNALS:
    // The backend's reports, as signals so that each play can wait on them.
    void _mediaStateChanged(int state);
    void _mediaStatusChanged(int status);
    void _mediaError(const QString &text);
    void _mediaGone();

private:
    // Throws when the audio module cannot be loaded.
    void _ensureBackend();
    [[nodiscard]] QUrl _playable(const QUrl &source);
    void _stopNow();

    std::unique_ptr<MediaBackend> _player;
    bool _stopPending = false;
    QHash<QUrl, QUrl> _files;
};

} // namespace velmora

#pragma once

#include "core/services/audio/media_backend.h"
#include "core/services/audio/sound_player.h"

#include <QUrl>

#include <memory>

namespace velmora {

// A SoundPlayer over the audio module's MediaBackend (the sound decoded once, played through
// the sound server's client on a thread of its own), made by prepare() (or the first play),
// so that loading the module falls neither on the first frame nor on the first order.
// Started means Playing, completed means EndOfMedia. A stop takes effect on the next turn of
// the event loop, so that stop-then-play rewinds the sound that plays instead of opening a
// new stream.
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
    // The backend's reports, delivered as signals of the player.
    void _mediaStateChanged(int state);
    void _mediaStatusChanged(int status);
    void _mediaError(const QString &text);

private:
    // Throws when the audio module cannot be loaded.
    void _ensureBackend();

    std::unique_ptr<MediaBackend> _player;
    bool _stopPending = false;
};

} // namespace velmora

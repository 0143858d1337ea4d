#pragma once

#include "core/async/completion.h"
#include "core/services/audio/order_audio_service.h"
#include "core/services/audio/sound_player.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <memory>

namespace velmora {

struct AudioServiceOptions {
    // Application assets under the "assets/" prefix.
    QUrl alertSource{QStringLiteral("qrc:/assets/sounds/alert.mp3")};
    QUrl warningSource{QStringLiteral("qrc:/assets/sounds/warning.mp3")};
    // How long a play may take to start. A player that neither starts nor fails (a
    // stalled audio device) would otherwise hold back the banner and every later alert;
    // past this the play counts as failed.
    std::chrono::milliseconds startLimit{2000};
    // The warning: this many plays, each until the sound ends or this much time passed.
    int warningPlays = 5;
    std::chrono::milliseconds warningPlayLimit{10000};
};

// The order sounds: the alert for each new order on one player, the repeating warning on
// another, so an alert can sound while the warning repeats. One per process.
class AudioService final : public QObject, public OrderAudioService {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioService)
public:
    AudioService(std::unique_ptr<SoundPlayer> alertPlayer, std::unique_ptr<SoundPlayer> warningPlayer,
                 AudioServiceOptions options = {}, QObject *parent = nullptr);
    ~AudioService() override;

    // Both players QtSoundPlayers; their backends are made by prepare() or the first play.
    [[nodiscard]] static std::unique_ptr<AudioService> create(AudioServiceOptions options = {});

    // Loads the audio module and starts the players' threads: start-up asks for it after the
    // first frame, so that it falls neither on the first frame nor on the first order.
    void prepare();

    QCoro::Task<void> playNewOrder() override;
    QCoro::Task<void> playWarningRepeated() override;
    QCoro::Task<void> stopWarning() override;

    [[nodiscard]] SoundPlayer &alertPlayer() const { return *_alertPlayer; }
    [[nodiscard]] SoundPlayer &warningPlayer() const { return *_warningPlayer; }
    [[nodiscard]] bool isWarningRepeating() const { return _warningCancel != nullptr; }

private:
    static QCoro::Task<void> _alertStep(QPointer<AudioService> self, std::shared_ptr<Completion> previous,
                                        std::shared_ptr<Completion> step);
    static QCoro::Task<void> _repeatWarning(QPointer<AudioService> self);
    static QCoro::Task<void> _startWithin(SoundPlayer *player, QUrl source, std::chrono::milliseconds limit);

    std::unique_ptr<SoundPlayer> _alertPlayer;
    std::unique_ptr<SoundPlayer> _warningPlayer;
    AudioServiceOptions _options;
    // The last queued alert play; starts finished.
    std::shared_ptr<Completion> _playChain;
    std::shared_ptr<Completion> _warningCancel;
};

} // namespace velmora

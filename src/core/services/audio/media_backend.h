#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace velmora {

// What QtSoundPlayer needs of a media pipeline. The "audio" module makes it (see
// ProgramModule): the decoder and the sound server's client load with the first sound, not
// with the program.
class MediaBackend {
public:
    enum class State { Stopped, Playing };
    enum class Status { Other, EndOfMedia };

    // Called on the thread that made the backend. play() reports Playing from inside the call
    // (what fails later arrives as an error, the state back at Stopped); the end of the sound
    // reports Stopped, then EndOfMedia.
    struct Events {
        std::function<void(State)> stateChanged;
        std::function<void(Status)> statusChanged;
        std::function<void(QString)> error;
    };

    MediaBackend() = default;
    MediaBackend(const MediaBackend &) = delete;
    MediaBackend &operator=(const MediaBackend &) = delete;
    virtual ~MediaBackend() = default;

    [[nodiscard]] virtual State state() const = 0;
    [[nodiscard]] virtual QUrl source() const = 0;
    virtual void setSource(const QUrl &source) = 0;
    virtual void setPosition(qint64 milliseconds) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
};

// The module's entry point: a new backend reporting to `events`, owned by the caller.
using CreateMediaBackend = MediaBackend *(MediaBackend::Events events);
inline constexpr const char kAudioModule[] = "audio";
inline constexpr const char kCreateMediaBackend[] = "velmora_create_media_backend";

} // namespace velmora

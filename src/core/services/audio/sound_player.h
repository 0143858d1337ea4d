#pragma once

#include <QObject>
#include <QUrl>

#include <QCoro/QCoroTask>

namespace velmora {

// One audio player for short sounds. QtSoundPlayer plays through the audio module; tests
// give their own.
class SoundPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Plays the sound from its beginning; resolves once it is playing and throws when it
    // cannot start. A player that neither starts nor fails leaves the task pending:
    // callers bound their wait.
    virtual QCoro::Task<void> play(QUrl source) = 0;
    virtual QCoro::Task<void> stop() = 0;
    // Makes what the first play needs, ahead of it; play() does it itself otherwise.
    virtual void prepare() {}

Q_SIGNALS:
    // The player began to play (after play()).
    void started();
    // The sound played to its end.
    void completed();
};

} // namespace velmora

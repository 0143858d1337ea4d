// The sound pipeline behind QtSoundPlayer, kept out of the program's start (see
// ProgramModule and MediaBackend): each sound file decoded once into 16-bit samples
// (libmpg123) and written to the sound server through its simple playback API on a thread
// of the backend's own. Two short tones need no media framework: a full multimedia stack
// with its device monitor held about 12 MB of the signed-in program for them.
#include "core/services/audio/media_backend.h"

#include <QFile>
#include <QObject>

#include <mpg123.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace velmora {
namespace {

struct Samples {
    long rate = 0;
    int channels = 0;
    std::vector<std::int16_t> data; // interleaved

    [[nodiscard]] std::size_t frames() const { return channels > 0 ? data.size() / std::size_t(channels) : 0; }
};

// The whole file as 16-bit samples at its own rate and channel count.
std::shared_ptr<const Samples> decodeFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the sound file %1 could not be read: %2").arg(path, file.errorString());
        return nullptr;
    }
    const QByteArray bytes = file.readAll();

    static std::once_flag initialised;
    std::call_once(initialised, [] { mpg123_init(); });
    int code = MPG123_OK;
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle *)> handle(mpg123_new(nullptr, &code), mpg123_delete);
    if (!handle) {
        *error = QStringLiteral("the sound decoder could not start: %1").arg(QString::fromUtf8(mpg123_plain_strerror(code)));
        return nullptr;
    }
    // Every rate the decoder knows, always as signed 16-bit samples.
    mpg123_format_none(handle.get());
    const long *rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(handle.get()) != MPG123_OK
        || mpg123_feed(handle.get(), reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size()))
            != MPG123_OK) {
        *error = QStringLiteral("the sound %1 could not be decoded: %2").arg(path, QString::fromUtf8(mpg123_strerror(handle.get())));
        return nullptr;
    }

    auto out = std::make_shared<Samples>();
    std::vector<unsigned char> buffer(16384);
    for (;;) {
        std::size_t done = 0;
        const int result = mpg123_read(handle.get(), buffer.data(), buffer.size(), &done);
        if (result == MPG123_NEW_FORMAT) {
            int encoding = 0;
            mpg123_getformat(handle.get(), &out->rate, &out->channels, &encoding);
        }
        const auto *pcm = reinterpret_cast<const std::int16_t *>(buffer.data());
        out->data.insert(out->data.end(), pcm, pcm + done / sizeof(std::int16_t));
        if (result == MPG123_NEED_MORE || result == MPG123_DONE)
            break;
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            *error = QStringLiteral("the sound %1 could not be decoded: %2").arg(path, QString::fromUtf8(mpg123_strerror(handle.get())));
            return nullptr;
        }
    }
    if (out->rate <= 0 || out->channels <= 0 || out->data.empty()) {
        *error = QStringLiteral("the sound %1 holds no audio").arg(path);
        return nullptr;
    }
    return out;
}

QString pathOf(const QUrl &source)
{
    if (source.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + source.path();
    return source.isLocalFile() ? source.toLocalFile() : source.toString();
}

// The owner thread's calls become requests the player thread takes between two short
// writes, so a stop or a rewind is heard within one write plus the server's small buffer.
class PulseBackend final : public MediaBackend {
public:
    explicit PulseBackend(Events events)
        : _events(std::move(events))
        , _mailbox(std::make_unique<QObject>())
    {
        _thread = std::thread([this] { _run(); });
    }

    ~PulseBackend() override
    {
        {
            const std::lock_guard lock(_mutex);
            _quit = true;
        }
        _wake.notify_all();
        _thread.join();
        // Reports still queued for the owner thread go with their receiver.
        _mailbox.reset();
    }

    State state() const override { return _state; }
    QUrl source() const override { return _source; }

    void setSource(const QUrl &source) override
    {
        _source = source;
    }

    void setPosition(qint64 milliseconds) override
    {
        if (_state != State::Playing)
            return;
        {
            const std::lock_guard lock(_mutex);
            const qint64 at = std::max<qint64>(0, milliseconds);
            if (_playedId != _lastId || _request) {
                _seekMs = at;
                return;
            }
            // The player thread has just played the sound to its end, and its report is still
            // on its way: the rewind plays it again, and that report no longer counts.
            _request = Request{++_lastId, _lastPath, at};
        }
        _wake.notify_all();
    }

    void play() override
    {
        if (_state == State::Playing)
            return;
        {
            const std::lock_guard lock(_mutex);
            _lastPath = pathOf(_source);
            _request = Request{++_lastId, _lastPath};
            _seekMs.reset();
        }
        _wake.notify_all();
        // Playing from the call on, as a media player reports it: a stop that follows at once
        // must reach the request, and what fails later arrives as an error.
        _setState(State::Playing);
    }

    void stop() override
    {
        {
            const std::lock_guard lock(_mutex);
            // An empty request supersedes whatever plays or waits to.
            _request = Request{++_lastId, QString()};
            _seekMs.reset();
        }
        _wake.notify_all();
        _setState(State::Stopped);
    }

private:
    struct Request {
        quint64 id = 0;
        QString path; // empty: silence
        qint64 startMs = 0;
    };

    // Owner thread.
    void _setState(State state)
    {
        if (_state == state)
            return;
        _state = state;
        if (_events.stateChanged)
            _events.stateChanged(state);
    }

    // Player thread: hands `report` to the owner thread, where it runs only while `id` is
    // still the latest request.
    template <typename F>
    void _post(quint64 id, F report)
    {
        QMetaObject::invokeMethod(
            _mailbox.get(),
            [this, id, report = std::move(report)] {
                if (id == _currentId())
                    report();
            },
            Qt::QueuedConnection);
    }

    quint64 _currentId()
    {
        const std::lock_guard lock(_mutex);
        return _lastId;
    }

    void _run()
    {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _quit || _request.has_value(); });
            if (_quit)
                return;
            const Request request = *std::exchange(_request, std::nullopt);
            if (request.path.isEmpty())
                continue;
            lock.unlock();
            _playOne(request);
            lock.lock();
        }
    }

    void _fail(quint64 id, const QString &text)
    {
        _post(id, [this, text] {
            _setState(State::Stopped);
            if (_events.error)
                _events.error(text);
        });
    }

    void _playOne(const Request &request)
    {
        auto cached = _decoded.find(request.path);
        if (cached == _decoded.end()) {
            QString error;
            std::shared_ptr<const Samples> samples = decodeFile(request.path, &error);
            if (!samples) {
                _fail(request.id, error);
                return;
            }
            cached = _decoded.emplace(request.path, std::move(samples)).first;
        }
        const Samples &sound = *cached->second;

        pa_sample_spec spec{};
        spec.format = PA_SAMPLE_S16LE;
        spec.rate = std::uint32_t(sound.rate);
        spec.channels = std::uint8_t(sound.channels);
        const std::size_t frameBytes = sizeof(std::int16_t) * std::size_t(sound.channels);
        // A small server-side buffer: what is written is heard within about 60 ms, and a stop
        // drops at most that much.
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        attr.tlength = std::uint32_t(pa_usec_to_bytes(60 * 1000, &spec));
        attr.prebuf = std::uint32_t(-1);
        attr.minreq = std::uint32_t(-1);
        attr.fragsize = std::uint32_t(-1);
        int code = 0;
        std::unique_ptr<pa_simple, void (*)(pa_simple *)> stream(
            pa_simple_new(nullptr, "Velmora Owner", PA_STREAM_PLAYBACK, nullptr, "order sound", &spec, nullptr, &attr, &code),
            pa_simple_free);
        if (!stream) {
            _fail(request.id, QStringLiteral("the sound server could not be reached: %1").arg(QString::fromUtf8(pa_strerror(code))));
            return;
        }

        const std::size_t total = sound.frames();
        const std::size_t chunk = std::max<std::size_t>(1, std::size_t(sound.rate) / 100); // 10 ms
        const auto frameAt = [&sound, total](qint64 ms) {
            return std::min(total, std::size_t(ms) * std::size_t(sound.rate) / 1000);
        };
        std::size_t frame = frameAt(request.startMs);
        for (;;) {
            while (frame < total) {
                {
                    const std::lock_guard lock(_mutex);
                    if (_quit || _request.has_value()) {
                        // Stopped, replaced or closing: what the server still holds is dropped.
                        pa_simple_flush(stream.get(), nullptr);
                        return;
                    }
                    if (_seekMs) {
                        frame = frameAt(*std::exchange(_seekMs, std::nullopt));
                        pa_simple_flush(stream.get(), nullptr);
                    }
                }
                const std::size_t count = std::min(chunk, total - frame);
                if (pa_simple_write(stream.get(), sound.data.data() + frame * std::size_t(sound.channels),
                                    count * frameBytes, &code)
                    < 0) {
                    _fail(request.id, QStringLiteral("the sound could not play: %1").arg(QString::fromUtf8(pa_strerror(code))));
                    return;
                }
                frame += count;
            }
            if (pa_simple_drain(stream.get(), &code) < 0) {
                _fail(request.id, QStringLiteral("the sound could not play: %1").arg(QString::fromUtf8(pa_strerror(code))));
                return;
            }
            const std::lock_guard lock(_mutex);
            if (_quit || _request.has_value())
                return;
            if (_seekMs) {
                // Rewound while the last samples played out.
                frame = frameAt(*std::exchange(_seekMs, std::nullopt));
                continue;
            }
            _playedId = request.id;
            break;
        }
        _post(request.id, [this] {
            _setState(State::Stopped);
            if (_events.statusChanged)
                _events.statusChanged(Status::EndOfMedia);
        });
    }

    Events _events;
    std::unique_ptr<QObject> _mailbox;

    // Owner thread.
    State _state = State::Stopped;
    QUrl _source;

    // Shared, under the mutex.
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _quit = false;
    quint64 _lastId = 0;
    quint64 _playedId = 0; // the last request the player thread played to its end
    QString _lastPath;
    std::optional<Request> _request;
    std::optional<qint64> _seekMs;

    // Player thread.
    std::map<QString, std::shared_ptr<const Samples>> _decoded;
    std::thread _thread;
};

} // namespace
} // namespace velmora

extern "C" Q_DECL_EXPORT velmora::MediaBackend *velmora_create_media_backend(velmora::MediaBackend::Events events)
{
    return new velmora::PulseBackend(std::move(events));
}

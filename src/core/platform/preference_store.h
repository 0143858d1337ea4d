#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QLockFile;

namespace velmora {

// The key-value preference store: an INI file in the application data folder (tests use
// a temporary folder). Every write replaces the whole file at once (a new file renamed over
// it), so a crash or a full disk leaves either the old file or the new one. Each write
// succeeds or fails on its own: one that failed leaves nothing behind, neither in the file
// nor in what the store gives, and is never written later; the next write is tried afresh.
// A write starts from the file as it is on disk, under the file's lock, so that a change
// another process made meanwhile is kept.
class PreferenceStore {
public:
    explicit PreferenceStore(const QString &filePath);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore &) = delete;
    PreferenceStore &operator=(const PreferenceStore &) = delete;

    // Opens the store in the configured folder (AppConfig::dataDir, else the app data folder).
    // Throws when the file is there but cannot be read.
    [[nodiscard]] static std::unique_ptr<PreferenceStore> openDefault();

    [[nodiscard]] QString filePath() const;
    [[nodiscard]] bool contains(const QString &key) const;
    [[nodiscard]] QStringList keys() const;

    [[nodiscard]] std::optional<QString> getString(const QString &key) const;
    [[nodiscard]] std::optional<double> getDouble(const QString &key) const;
    [[nodiscard]] std::optional<bool> getBool(const QString &key) const;
    [[nodiscard]] std::optional<qint64> getInt(const QString &key) const;
    [[nodiscard]] std::optional<QStringList> getStringList(const QString &key) const;

    // Each gives whether the value reached the file.
    bool setString(const QString &key, const QString &value);
    bool setDouble(const QString &key, double value);
    bool setBool(const QString &key, bool value);
    bool setInt(const QString &key, qint64 value);
    bool setStringList(const QString &key, const QStringList &value);
    // Several values in one write: all of them reach the file, or none.
    bool setDoubles(const QList<std::pair<QString, double>> &values);
    bool remove(const QString &key);

    // Runs `change` holding the file's lock, with the store read afresh from the file: inside
    // it the store gives what the file holds and no other process writes the file, so that a
    // value worked out from a stored one (a list with one entry more) keeps what another
    // process stored meanwhile. Each write inside is written at once, as anywhere else. False,
    // and `change` not run, when the lock cannot be taken or the file cannot be read; an
    // exception from `change` passes through with the lock released.
    bool changeLocked(const std::function<void()> &change);

private:
    using Values = QMap<QString, QVariant>;
    enum class ReadOutcome { read, absent, unreadable };

    [[nodiscard]] ReadOutcome _readFile(Values &values, QByteArray *text = nullptr, bool *wellFormed = nullptr) const;
    bool _write(const std::function<void(Values &)> &change);
    // The file's lock, or none when this store holds it already; `taken` tells whether the
    // store holds it now.
    [[nodiscard]] std::unique_ptr<QLockFile> _lock(bool &taken) const;

    QString _path;
    Values _values; // what the file held when it was last read or written
    bool _openedCleanly = true;
    int _lockDepth = 0; // changeLocked calls running
};

} // namespace velmora

#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace velmora {

// The key-value preference store: an INI file in the application data folder (tests use
// a temporary folder). Each write is flushed at once, so a crash loses nothing written.
class PreferenceStore {
public:
    explicit PreferenceStore(const QString &filePath);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore &) = delete;
    PreferenceStore &operator=(const PreferenceStore &) = delete;

    // Opens the store in the configured folder (AppConfig::dataDir, else the app data folder).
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
    bool remove(const QString &key);

private:
    bool _write(const QString &key, const QVariant &value);
    std::unique_ptr<QSettings> _settings;
};


} // namespace velmora

#include "core/platform/preference_store.h"

#include "core/config/app_config.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora {

PreferenceStore::PreferenceStore(const QString &filePath)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    _settings = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

PreferenceStore::~PreferenceStore()
{
    _settings->sync();
}

std::unique_ptr<PreferenceStore> PreferenceStore::openDefault()
{
    QString dir = AppConfig::current().dataDir;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Velmora/Owner");
    auto store = std::make_unique<PreferenceStore>(dir + QStringLiteral("/preferences.ini"));
    if (store->_settings->status() != QSettings::NoError)
        throw std::runtime_error("preference store cannot be opened: " + store->filePath().toStdString());
    return store;
}

QString PreferenceStore::filePath() const { return _settings->fileName(); }
bool PreferenceStore::contains(const QString &key) const { return _settings->contains(key); }
QStringList PreferenceStore::keys() const { return _settings->allKeys(); }

std::optional<QString> PreferenceStore::getString(const QString &key) const
{
    if (!_settings->contains(key))
        return std::nullopt;
    return _settings->value(key).toString();
}

std::optional<double> PreferenceStore::getDouble(const QString &key) const
{
    if (!_settings->contains(key))
        return std::nullopt;
    bool ok = false;
    const double v = _settings->value(key).toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<bool> PreferenceStore::getBool(const QString &key) const
{
    if (!_settings->contains(key))
        return std::nullopt;
    const QString v = _settings->value(key).toString();
    if (v == QLatin1String("true"))
        return true;
    if (v == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<qint64> PreferenceStore::getInt(const QString &key) const
{
    if (!_settings->contains(key))
        return std::nullopt;
    bool ok = false;
    const qint64 v = _settings->value(key).toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<QStringList> PreferenceStore::getStringList(const QString &key) const
{
    if (!_settings->contains(key))
        return std::nullopt;
    const QVariant v = _settings->value(key);
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList();
    // A one-element list reads back from INI as a plain text.
    if (v.userType() == QMetaType::QString)
        return QStringList{v.toString()};
    return std::nullopt;
}

bool PreferenceStore::setString(const QString &key, const QString &value) { return _write(key, value); }
bool PreferenceStore::setDouble(const QString &key, double value) { return _write(key, value); }
bool PreferenceStore::setBool(const QString &key, bool value) { return _write(key, value ? QStringLiteral("true") : QStringLiteral("false")); }
bool PreferenceStore::setInt(const QString &key, qint64 value) { return _write(key, value); }
bool PreferenceStore::setStringList(const QString &key, const QStringList &value) { return _write(key, value); }

bool PreferenceStore::remove(const QString &key)
{
    _settings->remove(key);
    _settings->sync();
    return _settings->status() == QSettings::NoError;
}

bool PreferenceStore::_write(const QString &key, const QVariant &value)
{
    _settings->setValue(key, value);
    _settings->sync();
    return _settings->status() == QSettings::NoError;
}

} // namespace velmora

/*
 * Mirrors an INI file in `_values`: getters answer from that map without touching the disk, and
 * setters pass a small change to _write. That takes the file's lock, reads the file again, applies
 * the change, replaces the file and refreshes the map. changeLocked holds the lock around several
 * such writes by raising `_lockDepth`, which tells _lock not to take it again. Neither member is
 * guarded by a mutex, so calls on one store must not overlap.
 */
#include "core/platform/preference_store.h"

#include "core/config/app_config.h"
#include "core/platform/ini_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace velmora {

namespace {

// Another process holds the file's lock only while it writes; a lock left by a process
// that died is taken over at once (QLockFile checks its process).
constexpr int kPreferenceLockWaitMs = 2000;

} // namespace

PreferenceStore::PreferenceStore(const QString &filePath)
    : _path(filePath)
{
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    bool wellFormed = true;
    // A missing file counts as clean and gives an empty store. The result is only recorded here;
    // openDefault is what throws on it.
    _openedCleanly = _readFile(_values, nullptr, &wellFormed) != ReadOutcome::unreadable && wellFormed;
}

PreferenceStore::~PreferenceStore() = default;

std::unique_ptr<PreferenceStore> PreferenceStore::openDefault()
{
    QString dir = AppConfig::current().dataDir;
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Velmora/Owner");
    auto store = std::make_unique<PreferenceStore>(dir + QStringLiteral("/preferences.ini"));
    // Also the case when a section heading lacks its bracket, not just when the file cannot be
    // read.
    if (!store->_openedCleanly)
        throw std::runtime_error("preference store cannot be opened: " + store->filePath().toStdString());
    return store;
}

// When the file is unreadable the output arguments stay as they were; when it is absent
// `wellFormed` is not touched, so callers set it beforehand.
PreferenceStore::ReadOutcome PreferenceStore::_readFile(Values &values, QByteArray *text, bool *wellFormed) const
{
    QFile file(_path);
    if (!file.exists()) {
        values.clear();
        if (text)
            text->clear();
        return ReadOutcome::absent;
    }
    if (!file.open(QIODevice::ReadOnly))
        return ReadOutcome::unreadable;
    const QByteArray bytes = file.readAll();
    // readAll gives whatever it got before an error. Taken for the whole file, it would make the
    // next write drop the remaining keys.
    if (file.error() != QFileDevice::NoError)
        return ReadOutcome::unreadable;
    IniReadResult read = readIniText(bytes);
    values = std::move(read.values);
    if (wellFormed)
        *wellFormed = read.wellFormed;
    if (text)
        *text = bytes;
    return ReadOutcome::read;
}

// The caller must keep the returned object for as long as it needs the lock, since destroying it
// unlocks. Callers test `taken` and not the pointer: it is null when changeLocked holds the lock,
// and non-null after a wait that ran out.
std::unique_ptr<QLockFile> PreferenceStore::_lock(bool &taken) const
{
    taken = _lockDepth > 0;
    // A second QLockFile on the same path would wait for the first one, held by this very store,
    // and then fail.
    if (taken || !QDir().mkpath(QFileInfo(_path).absolutePath()))
        return nullptr;
    // The same lock file as QSettings uses, so that an earlier build writing the same file
    // at the same time waits for this write and this one for it.
    auto lock = std::make_unique<QLockFile>(_path + QStringLiteral(".lock"));
    taken = lock->tryLock(kPreferenceLockWaitMs);
    return lock;
}

bool PreferenceStore::_write(const std::function<void(Values &)> &change)
{
    bool locked = false;
    // Held to the end of the function, so that no other process writes between the read and the
    // commit.
    const std::unique_ptr<QLockFile> lock = _lock(locked);
    if (!locked)
        return false;
    Values stored;
    QByteArray storedText;
    if (_readFile(stored, &storedText) == ReadOutcome::unreadable)
        return false;
    // From here on the store gives what the file holds, whatever becomes of this write.
    _values = stored;
    // The change goes into a copy, so `_values` still matches the file if the write fails.
    Values next = stored;
    change(next);
    const QByteArray text = writeIniText(next);
    // An unchanged file is not rewritten. A missing one reads as empty text, which equals the text
    // of an empty map, so the existence test makes sure the file is still created.
    if (text == storedText && QFileInfo::exists(_path))
        return true;
    QSaveFile file(_path);
    // Nothing replaces the old file before commit(); on an earlier failure QSaveFile discards its
    // temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return false;
    // As a later read of the file gives it: numbers as texts, a one-item list as its text.
    _values = readIniText(text).values;
    return true;
}

bool PreferenceStore::changeLocked(const std::function<void()> &change)
{
    bool locked = false;
    const std::unique_ptr<QLockFile> lock = _lock(locked);
    if (!locked)
        return false;
    Values stored;
    if (_readFile(stored) == ReadOutcome::unreadable)
        return false;
    _values = std::move(stored);
    // Writes made inside `change` now find the lock taken. A nested changeLocked raises the count
    // to 2, and only the outermost call owns the lock.
    ++_lockDepth;
    // Declared after `lock`, so it is destroyed first: the count drops before the lock is
    // released, also on an exception.
    const auto release = qScopeGuard([this] { --_lockDepth; });
    change();
    // Tells that `change` ran, not that the writes inside it succeeded.
    return true;
}

QString PreferenceStore::filePath() const { return _path; }
bool PreferenceStore::contains(const QString &key) const { return _values.contains(key); }
QStringList PreferenceStore::keys() const { return _values.keys(); }

std::optional<QString> PreferenceStore::getString(const QString &key) const
{
    const auto it = _values.constFind(key);
    if (it == _values.cend())
        return std::nullopt;
    return it->toString();
}

std::optional<double> PreferenceStore::getDouble(const QString &key) const
{
    const auto it = _values.constFind(key);
    if (it == _values.cend())
        return std::nullopt;
    bool ok = false;
    const double v = it->toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

std::optional<bool> PreferenceStore::getBool(const QString &key) const
{
    const auto it = _values.constFind(key);
    if (it == _values.cend())
        return std::nullopt;
    const QString v = it->toString();
    // Only these exact words count, the ones setBool writes; "True" or "1" gives no value.
    if (v == QLatin1String("true"))
        return true;
    if (v == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<qint64> PreferenceStore::getInt(const QString &key) const
{
    const auto it = _values.constFind(key);
    if (it == _values.cend())
        return std::nullopt;
    bool ok = false;
    // The stored text must be a whole number: "1.5" gives no value.
    const qint64 v = it->toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// An empty list is stored as "@Invalid()", so it gives no value here although contains() finds the
// key.
std::optional<QStringList> PreferenceStore::getStringList(const QString &key) const
{
    const auto it = _values.constFind(key);
    if (it == _values.cend())
        return std::nullopt;
    if (it->userType() == QMetaType::QStringList)
        return it->toStringList();
    // A one-element list reads back from INI as a plain text.
    if (it->userType() == QMetaType::QString)
        return QStringList{it->toString()};
    return std::nullopt;
}

bool PreferenceStore::setString(const QString &key, const QString &value)
{
    return _write([&](Values &v) { v.insert(key, value); });
}

bool PreferenceStore::setDouble(const QString &key, double value)
{
    return _write([&](Values &v) { v.insert(key, value); });
}

bool PreferenceStore::setBool(const QString &key, bool value)
{
    return setString(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

bool PreferenceStore::setInt(const QString &key, qint64 value)
{
    return _write([&](Values &v) { v.insert(key, value); });
}

bool PreferenceStore::setStringList(const QString &key, const QStringList &value)
{
    return _write([&](Values &v) { v.insert(key, value); });
}

bool PreferenceStore::setDoubles(const QList<std::pair<QString, double>> &values)
{
    // One _write for all pairs makes them succeed or fail together; a key given twice keeps its
    // last value.
    return _write([&](Values &v) {
        for (const auto &[key, value] : values)
            v.insert(key, value);
    });
}

bool PreferenceStore::remove(const QString &key)
{
    return _write([&](Values &v) { v.remove(key); });
}

} // namespace velmora

#include "features/printing/data/printer_storage.h"

#include "core/json/json.h"
#include "core/platform/preference_store.h"

namespace velmora {

PrinterStoragePrefs::PrinterStoragePrefs(PreferenceStore &store, Writer writer)
    : _store(store)
    , _writer(std::move(writer))
{
    if (!_writer)
        _writer = [](PreferenceStore &s, const QString &key, const QString &text) { return s.setString(key, text); };
}

bool PrinterStoragePrefs::isValidPrintersJson(const std::optional<QString> &text)
{
    if (!text)
        return false;
    const std::optional<Json> parsed = parseJson(text->toUtf8());
    return parsed && parsed->is_array();
}

std::optional<QString> PrinterStoragePrefs::_readString(const QString &key) const
{
    // A value of another kind, or one the store cannot read, counts as absent.
    return _store.getString(key);
}

void PrinterStoragePrefs::_writeVerified(const QString &key, const QString &text)
{
    const bool ok = _writer(_store, key, text);
    if (!ok || _readString(key) != text)
        throw PrinterPersistError("Failed to persist printer preferences");
}

std::optional<QString> PrinterStoragePrefs::loadPrinters()
{
    bool anyPresent = false;
    for (const char *key : {kPrintersKey, kPendingKey, kBackupKey}) {
        const QString k = QString::fromLatin1(key);
        if (!_store.contains(k))
            continue;
        anyPresent = true;
        const std::optional<QString> text = _readString(k);
        if (isValidPrintersJson(text))
            return text;
    }
    if (!anyPresent)
        return std::nullopt;
    throw PrinterDataFormatError("Stored printer data is corrupted");
}

void PrinterStoragePrefs::_locked(const std::function<void()> &change)
{
    if (!_store.changeLocked(change))
        throw PrinterPersistError("Failed to persist printer preferences");
}

void PrinterStoragePrefs::_savePrinters(const QString &json)
{
    if (!isValidPrintersJson(json))
        throw PrinterDataFormatError("Invalid printer data");
    const QString main = QString::fromLatin1(kPrintersKey);
    const QString pending = QString::fromLatin1(kPendingKey);
    const QString backup = QString::fromLatin1(kBackupKey);
    _writeVerified(pending, json);
    const std::optional<QString> old = _readString(main);
    if (isValidPrintersJson(old))
        _writeVerified(backup, *old);
    _writeVerified(main, json);
    // The list is saved once the main copy holds it: a failure after that is no failed save,
    // since the next load gives the new list. Without the fresh backup the pending copy
    // stays, as a second copy of the new list that a load tries before the backup.
    if (!_writer(_store, backup, json) || _readString(backup) != json)
        return;
    _store.remove(pending);
}

QCoro::Task<void> PrinterStoragePrefs::savePrinters(QString json)
{
    if (!isValidPrintersJson(json))
        throw PrinterDataFormatError("Invalid printer data");
    // The copies are written under one hold of the lock, so that another copy's save never
    // falls between the pending, the backup and the main copy of this one.
    _locked([&] { _savePrinters(json); });
    co_return;
}

QCoro::Task<void> PrinterStoragePrefs::changePrinters(Change change)
{
    _locked([&] {
        if (const std::optional<QString> next = change(loadPrinters()))
            _savePrinters(*next);
    });
    co_return;
}

std::optional<QString> PrinterStoragePrefs::loadSettings()
{
    return _readString(QString::fromLatin1(kSettingsKey));
}

QCoro::Task<void> PrinterStoragePrefs::saveSettings(QString json)
{
    _writeVerified(QString::fromLatin1(kSettingsKey), json);
    co_return;
}

QCoro::Task<void> PrinterStoragePrefs::changeSettings(Change change)
{
    _locked([&] {
        if (const std::optional<QString> next = change(loadSettings()))
            _writeVerified(QString::fromLatin1(kSettingsKey), *next);
    });
    co_return;
}

QCoro::Task<bool> PrinterStoragePrefs::ensureBackup()
{
    const std::optional<QString> main = _readString(QString::fromLatin1(kPrintersKey));
    if (!isValidPrintersJson(main))
        co_return false;
    if (isValidPrintersJson(_readString(QString::fromLatin1(kBackupKey))))
        co_return true;
    co_return _writer(_store, QString::fromLatin1(kBackupKey), *main);
}

} // namespace velmora

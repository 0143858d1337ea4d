#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <stdexcept>

namespace velmora {

class PreferenceStore;

// Stored printer data that no copy can give back, or a text that is not a printer list.
struct PrinterDataFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A write the store refused or did not read back as written.
struct PrinterPersistError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The printer list and the printing settings of this computer, as JSON texts.
class PrinterStorage {
public:
    virtual ~PrinterStorage() = default;

    // The list text, or none when no list was ever saved; throws PrinterDataFormatError
    // when every stored copy is damaged.
    [[nodiscard]] virtual std::optional<QString> loadPrinters() = 0;
    virtual QCoro::Task<void> savePrinters(QString json) = 0;
    [[nodiscard]] virtual std::optional<QString> loadSettings() = 0;
    virtual QCoro::Task<void> saveSettings(QString json) = 0;

    // Gives what `change` makes of the stored text (none when none was ever saved), or none
    // when there is nothing to save.
    using Change = std::function<std::optional<QString>(const std::optional<QString> &stored)>;
    // Saves what `change` makes of the text as it is stored, with no other copy of the
    // program saving in between: a list worked out from the stored one keeps what another
    // copy saved. Fails as the load and the save do.
    virtual QCoro::Task<void> changePrinters(Change change) = 0;
    virtual QCoro::Task<void> changeSettings(Change change) = 0;
};

// Over the preference store. The printer list is the one piece of local data written
// crash-safe: a save goes through a pending copy, keeps a backup, and reads every write
// back; a load falls back from the main copy to the pending and the backup copies.
class PrinterStoragePrefs final : public PrinterStorage {
public:
    static constexpr const char *kPrintersKey = "printers";
    static constexpr const char *kPendingKey = "printers_pending";
    static constexpr const char *kBackupKey = "printers_backup";
    static constexpr const char *kSettingsKey = "printer_settings";

    // Writes one text under a key and tells whether the store took it. A test puts its
    // own here to refuse, damage or interrupt any single write.
    using Writer = std::function<bool(PreferenceStore &store, const QString &key, const QString &text)>;

    explicit PrinterStoragePrefs(PreferenceStore &store, Writer writer = {});

    std::optional<QString> loadPrinters() override;
    QCoro::Task<void> savePrinters(QString json) override;
    std::optional<QString> loadSettings() override;
    QCoro::Task<void> saveSettings(QString json) override;
    QCoro::Task<void> changePrinters(Change change) override;
    QCoro::Task<void> changeSettings(Change change) override;

    // Run once at start-up: copies a valid main list to the backup key when the backup
    // holds none. False when there is no valid main list; else whether the copy was
    // written (a plain write, not read back).
    QCoro::Task<bool> ensureBackup();

    [[nodiscard]] static bool isValidPrintersJson(const std::optional<QString> &text);

private:
    [[nodiscard]] std::optional<QString> _readString(const QString &key) const;
    void _writeVerified(const QString &key, const QString &text);
    void _savePrinters(const QString &json);
    // Runs `change` under the store's lock; throws PrinterPersistError when it cannot be taken.
    void _locked(const std::function<void()> &change);

    PreferenceStore &_store;
    Writer _writer;
};

} // namespace velmora

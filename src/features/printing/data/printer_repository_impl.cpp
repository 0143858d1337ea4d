/*
 * Reads and changes the stored printer list and the auto-print setting through PrinterStorage,
 * keeping no copy of either in memory. A list change passes through a chain of completions: each
 * one waits for its predecessor, then edits the list inside a storage callback and releases its
 * successor. Reads and the auto-print toggle go straight to the storage and do not join that
 * chain. Text that cannot be parsed as a list makes both reads and list changes fail, so damaged
 * data is not replaced by an empty list.
 */
#include "features/printing/data/printer_repository_impl.h"

#include "core/async/completion.h"
#include "features/printing/data/printer_storage.h"

#include <algorithm>
#include <stdexcept>

namespace velmora {

PrinterRepositoryImpl::PrinterRepositoryImpl(PrinterStorage &storage)
    : _storage(storage)
    , _tail(std::make_shared<Completion>())
{
    // The chain starts with a finished completion, so the first change has nothing to wait for.
    _tail->finish();
}

PrinterRepositoryImpl::~PrinterRepositoryImpl() = default;

namespace {

QList<PrinterModel> printerListOf(const std::optional<QString> &text)
{
    // No stored text means no printers were saved, which is an empty list and not an error.
    if (!text)
        return {};
    const std::optional<Json> parsed = parseJson(text->toUtf8());
    if (!parsed || !parsed->is_array())
        throw PrinterDataFormatError("Invalid printer list");
    QList<PrinterModel> out;
    out.reserve(qsizetype(parsed->size()));
    for (const Json &element : *parsed)
        out.append(PrinterModel::fromJson(element));
    return out;
}

QString printerListText(const QList<PrinterModel> &printers)
{
    Json list = Json::array();
    for (const PrinterModel &p : printers)
        list.push_back(p.toJson());
    return QString::fromUtf8(dumpJson(list));
}

} // namespace

QList<PrinterModel> PrinterRepositoryImpl::getAll()
{
    // Does not wait for _tail, so a change that is still queued is not in the result.
    return printerListOf(_storage.loadPrinters());
}

QCoro::Task<void> PrinterRepositoryImpl::add(PrinterModel printer)
{
    co_await _enqueueMutation(Change::add, std::move(printer));
}

QCoro::Task<void> PrinterRepositoryImpl::update(PrinterModel printer)
{
    co_await _enqueueMutation(Change::update, std::move(printer));
}

QCoro::Task<void> PrinterRepositoryImpl::remove(QString id)
{
    // Only the id is filled in, because the remove case in _apply uses the record for nothing but
    // finding its match.
    PrinterModel key;
    key.id = std::move(id);
    co_await _enqueueMutation(Change::remove, std::move(key));
}

QCoro::Task<void> PrinterRepositoryImpl::_enqueueMutation(Change change, PrinterModel printer)
{
    // The tail is replaced before the first suspension, so the next caller queues behind
    // this change even when it calls before this one has started.
    std::shared_ptr<Completion> previous = _tail;
    auto mine = std::make_shared<Completion>();
    _tail = mine;
    co_await Completion::wait(previous); // the tail never carries a failure
    try {
        co_await _apply(change, std::move(printer));
    } catch (...) {
        // The completion must finish on failure too, or every change queued behind this one would
        // wait forever. The rethrow gives the error to this change's own caller alone.
        mine->finish();
        throw;
    }
    mine->finish();
}

QCoro::Task<void> PrinterRepositoryImpl::_apply(Change change, PrinterModel printer)
{
    // Applied to the list as stored, not as this copy of the program last saw it: another
    // copy on the same data folder may have saved its own printers since.
    co_await _storage.changePrinters([&](const std::optional<QString> &stored) -> std::optional<QString> {
        QList<PrinterModel> printers = printerListOf(stored);
        const auto found = std::find_if(printers.begin(), printers.end(),
                                        [&printer](const PrinterModel &p) { return p.id == printer.id; });
        switch (change) {
        case Change::add:
            // Ids are not compared here. If two records share an id, update and remove act on the
            // first one in the list.
            printers.append(printer);
            break;
        case Change::update:
            // Throwing leaves the callback before it returns a text, so there is no new list to
            // save.
            if (found == printers.end())
                throw std::runtime_error(("Printer " + printer.id + " was not found").toStdString());
            *found = printer;
            break;
        case Change::remove:
            // Returning none tells the storage to save nothing, so removing an id that is already
            // gone succeeds without a write.
            if (found == printers.end())
                return std::nullopt;
            printers.erase(found);
            break;
        }
        return printerListText(printers);
    });
}

QCoro::Task<void> PrinterRepositoryImpl::toggleAutoPrint(bool value)
{
    // Other members of the stored settings stay as they are.
    co_await _storage.changeSettings([value](const std::optional<QString> &stored) -> std::optional<QString> {
        std::optional<Json> settings = stored ? parseJson(stored->toUtf8()) : std::nullopt;
        // Absent or unreadable settings are replaced by a fresh object, whereas getAutoPrint
        // throws on text that is not an object. Toggling therefore makes such settings readable
        // again.
        if (!settings || !settings->is_object())
            settings = Json::object();
        // Overwrites only the keys of the right-hand object: {"autoPrint":false,"x":1} toggled to
        // true becomes {"autoPrint":true,"x":1}.
        settings->update(PrinterSettings{value}.toJson());
        return QString::fromUtf8(dumpJson(*settings));
    });
}

bool PrinterRepositoryImpl::getAutoPrint()
{
    const std::optional<QString> text = _storage.loadSettings();
    if (!text)
        return false;
    const std::optional<Json> parsed = parseJson(text->toUtf8());
    if (!parsed || !parsed->is_object())
        throw PrinterDataFormatError("Invalid printer settings");
    return PrinterSettings::fromJson(*parsed).autoPrint;
}

} // namespace velmora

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
    _tail->finish();
}

PrinterRepositoryImpl::~PrinterRepositoryImpl() = default;

QList<PrinterModel> PrinterRepositoryImpl::getAll()
{
    const std::optional<QString> text = _storage.loadPrinters();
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
        mine->finish();
        throw;
    }
    mine->finish();
}

QCoro::Task<void> PrinterRepositoryImpl::_apply(Change change, PrinterModel printer)
{
    QList<PrinterModel> printers = getAll();
    switch (change) {
    case Change::add:
        printers.append(printer);
        break;
    case Change::update: {
        auto it = std::find_if(printers.begin(), printers.end(),
                               [&printer](const PrinterModel &p) { return p.id == printer.id; });
        if (it == printers.end())
            throw std::runtime_error(("Printer " + printer.id + " was not found").toStdString());
        *it = printer;
        break;
    }
    case Change::remove: {
        auto it = std::find_if(printers.begin(), printers.end(),
                               [&printer](const PrinterModel &p) { return p.id == printer.id; });
        if (it == printers.end())
            co_return;
        printers.erase(it);
        break;
    }
    }
    co_await _save(std::move(printers));
}

QCoro::Task<void> PrinterRepositoryImpl::_save(QList<PrinterModel> printers)
{
    Json list = Json::array();
    for (const PrinterModel &p : printers)
        list.push_back(p.toJson());
    co_await _storage.savePrinters(QString::fromUtf8(dumpJson(list)));
}

QCoro::Task<void> PrinterRepositoryImpl::toggleAutoPrint(bool value)
{
    PrinterSettings settings;
    settings.autoPrint = value;
    co_await _storage.saveSettings(QString::fromUtf8(dumpJson(settings.toJson())));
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

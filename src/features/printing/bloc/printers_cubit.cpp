/*
 * Keeps the printer state in step with the repository. A change is written first, and only after
 * the write succeeded is the list read back and emitted, so a failed change leaves the shown state
 * as it was. Each method that touches members after a wait holds a QPointer to the cubit and
 * checks it first, because the cubit may be destroyed meanwhile. State is read again after the
 * wait, so that changes emitted in between are not overwritten. Exceptions are caught and turned
 * into a log entry and a result, except in testPrint(), which passes them on.
 */
#include "features/printing/bloc/printers_cubit.h"

#include "core/async/fire_and_forget.h"
#include "core/json/json.h"
#include "core/services/logging/logger_service.h"
#include "core/utils/error_info.h"
#include "features/printing/data/printer_service.h"
#include "features/printing/domain/printer_repository.h"

#include <QDateTime>
#include <QPointer>

namespace velmora {

PrintersCubit::PrintersCubit(PrinterRepository &repository, PrinterService &service, LoggerService &logger, Clock clock)
    : CloseAwareCubit<PrintersState>(PrintersState{})
    , _repository(repository)
    , _service(service)
    , _logger(logger)
    , _clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
{
    // QCoro tasks start at once, so init() runs up to its first real wait inside this constructor;
    // it has to come after all members are set.
    fireAndForget(init(), QStringLiteral("printers init"));
}

void PrintersCubit::_report(const char *message, const char *tag, const std::exception_ptr &error)
{
    // The message and tag are read as Latin-1, so they must stay plain ASCII. An empty stack is
    // passed as no stack at all.
    const ErrorInfo info = describeException(error);
    _logger.e(QString::fromLatin1(message), info.text, info.stack.isEmpty() ? std::nullopt : std::optional<QString>(info.stack),
              QString::fromLatin1(tag));
}

// Gives the larger of the current time and the highest known id plus one. With a stored id of 5000
// and a clock at 4000, the new id is 5001, so a clock set back cannot repeat a key.
QString PrintersCubit::_nextId()
{
    // Two printers added within one millisecond would share the creation time; the id is
    // the record's key, so it moves on past the last one given out or stored.
    qint64 last = _lastId;
    // Ids that are not numbers are skipped, as they cannot equal a number given out here.
    for (const PrinterModel &p : state().printers) {
        bool ok = false;
        const qint64 n = p.id.toLongLong(&ok);
        if (ok)
            last = std::max(last, n);
    }
    // Remembered even if the save later fails or is still under way, when the new printer is not
    // yet in the state.
    _lastId = std::max(_clock(), last + 1);
    return QString::number(_lastId);
}

QList<PrinterModel> PrintersCubit::_stored(QList<PrinterModel> changed)
{
    // The change was made to the list as stored, which may hold what another copy of the
    // program on the same data folder saved: that list is the one shown. Read back from
    // what was just written, it fails only with a damaged list, when this change's own
    // result is all there is to show.
    try {
        // A read failure here is not reported, since the change itself has already been saved.
        return _repository.getAll();
    } catch (...) {
        return changed;
    }
}

QCoro::Task<void> PrintersCubit::init()
{
    QPointer<PrintersCubit> self(this);
    // Marks loading and clears an earlier error, while the printers already in the state stay
    // visible.
    emit(state().copyWith(std::nullopt, std::nullopt, std::nullopt, true, std::nullopt, true));
    std::exception_ptr failure;
    try {
        bool autoPrint = _repository.getAutoPrint();
        const QList<PrinterModel> printers = _repository.getAll();
        // A switch left on without printers is stored as off before the state is emitted. If that
        // write throws, the whole load counts as failed.
        if (printers.isEmpty() && autoPrint) {
            co_await _repository.toggleAutoPrint(false);
            autoPrint = false;
        }
        if (!self)
            co_return;
        emit(state().copyWith(printers, std::nullopt, autoPrint, false, std::nullopt, true));
    } catch (...) {
        failure = std::current_exception();
    }
    // The cubit is checked before reporting, because _report() uses its logger.
    if (!failure || !self)
        co_return;
    _report("Loading printer preferences failed", "printers.load-failed", failure);
    // The clear flag is left at false: copyWith() applies it last, so true would erase the text
    // just set.
    emit(state().copyWith(std::nullopt, std::nullopt, std::nullopt, false, QString::fromUtf8(kLoadError)));
}

QCoro::Task<void> PrintersCubit::loadInstalledPrinters()
{
    QPointer<PrintersCubit> self(this);
    std::exception_ptr failure;
    QList<InstalledPrinter> installed;
    try {
        installed = co_await _service.listPrinters();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The copy is taken after the wait, so it includes printers added or removed during the
    // listing. copyWith() has no parameter for the failed flag, so the fields are set directly,
    // and a failed listing keeps the earlier list.
    PrintersState next = state();
    next.installedListFailed = bool(failure);
    if (failure)
        _report("Listing installed printers failed", "printers.enumeration-failed", failure);
    else
        next.installedPrinters = std::move(installed);
    emit(std::move(next));
}

QCoro::Task<bool> PrintersCubit::addPrinter(QString connectionName, PrintProfile profile, QString title,
                                            bool usePrinterSettings)
{
    if (title.isEmpty() || connectionName.isEmpty())
        co_return false;
    QPointer<PrintersCubit> self(this);
    // The id is taken before the wait, so two overlapping adds cannot get the same one.
    PrinterModel printer{_nextId(), title, connectionName, profile, usePrinterSettings};
    std::exception_ptr failure;
    try {
        co_await _repository.add(printer);
    } catch (...) {
        failure = std::current_exception();
    }
    // With the cubit gone there is no state to update, but the caller still learns whether the
    // save worked.
    if (!self)
        co_return !failure;
    if (failure) {
        _report("Saving printer failed", "printers.save-failed", failure);
        co_return false;
    }
    QList<PrinterModel> printers = state().printers;
    printers.append(printer);
    emit(state().copyWith(_stored(std::move(printers))));
    co_return true;
}

QCoro::Task<bool> PrintersCubit::updatePrinter(QString connectionName, QString id, PrintProfile profile, QString title,
                                               bool usePrinterSettings)
{
    QPointer<PrintersCubit> self(this);
    PrinterModel printer{id, title, connectionName, profile, usePrinterSettings};
    std::exception_ptr failure;
    try {
        co_await _repository.update(printer);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return !failure;
    if (failure) {
        _report("Updating printer failed", "printers.update-failed", failure);
        co_return false;
    }
    QList<PrinterModel> printers = state().printers;
    // Replaces the entry in its place, which keeps the order; an id that is not in the list
    // changes nothing.
    for (PrinterModel &p : printers)
        if (p.id == id)
            p = printer;
    emit(state().copyWith(_stored(std::move(printers))));
    co_return true;
}

QCoro::Task<bool> PrintersCubit::removePrinter(QString id)
{
    QPointer<PrintersCubit> self(this);
    std::exception_ptr failure;
    try {
        co_await _repository.remove(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return !failure;
    if (failure) {
        _report("Deleting printer failed", "printers.delete-failed", failure);
        co_return false;
    }
    QList<PrinterModel> printers = state().printers;
    printers.removeIf([&id](const PrinterModel &p) { return p.id == id; });
    // The stored list also decides the logged count and the switch below: if another copy of the
    // program has saved a printer, the list is not empty and automatic printing stays on.
    printers = _stored(std::move(printers));
    emit(state().copyWith(printers));
    Json context = Json::object();
    context["printer_id"] = toStd(id);
    context["remaining_count"] = printers.size();
    _logger.w(QStringLiteral("Printer configuration deleted"), QStringLiteral("printers.deleted"), context);
    // With no printer left the switch could not be seen or changed, yet confirmed orders
    // would still open the print dialog: it goes off with the last printer.
    if (printers.isEmpty() && state().autoPrint)
        co_await toggleAutoPrint(false);
    // A failure to save the switch does not alter this result, because toggleAutoPrint() handles
    // it itself and returns normally.
    co_return true;
}

QCoro::Task<void> PrintersCubit::toggleAutoPrint(bool value)
{
    QPointer<PrintersCubit> self(this);
    std::exception_ptr failure;
    try {
        co_await _repository.toggleAutoPrint(value);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // The switch keeps its old value; only the console hears of it.
        qWarning("Saving the automatic-printing switch failed: %s", qPrintable(describeException(failure).text));
        co_return;
    }
    // Emitted only after the write, so the switch never shows a value that was not saved.
    emit(state().copyWith(std::nullopt, std::nullopt, value));
}

QCoro::Task<void> PrintersCubit::testPrint(QString connectionName, PrintProfile profile, bool usePrinterSettings)
{
    // No member is used after the wait, so no QPointer is needed.
    co_await _service.testPrint(std::move(connectionName), std::move(profile), usePrinterSettings);
}

} // namespace velmora

#pragma once

#include "features/printing/domain/printer_repository.h"

#include <functional>
#include <memory>

namespace velmora {

class Completion;
class PrinterStorage;

// Serialises every change of the printer list: a change reads the list only when the
// one queued before it has finished writing, so two changes started close together
// never overwrite each other. A failed change does not stop the ones behind it.
class PrinterRepositoryImpl final : public PrinterRepository {
public:
    explicit PrinterRepositoryImpl(PrinterStorage &storage);
    ~PrinterRepositoryImpl() override;

    QList<PrinterModel> getAll() override;
    QCoro::Task<void> add(PrinterModel printer) override;
    QCoro::Task<void> update(PrinterModel printer) override;
    QCoro::Task<void> remove(QString id) override;
    QCoro::Task<void> toggleAutoPrint(bool value) override;
    bool getAutoPrint() override;

private:
    enum class Change { add, update, remove };
    QCoro::Task<void> _enqueueMutation(Change change, PrinterModel printer);
    QCoro::Task<void> _apply(Change change, PrinterModel printer);

    PrinterStorage &_storage;
    std::shared_ptr<Completion> _tail;
};

} // namespace velmora

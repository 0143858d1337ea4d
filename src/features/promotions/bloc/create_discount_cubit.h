#pragma once

#include "core/bloc/close_aware_cubit.h"
#include "core/utils/clock.h"
#include "features/promotions/domain/promotion_repository.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

// The create-discount form. `uiMessage` lives for exactly one state: a copy drops it
// unless it is given again.
struct CreateDiscountState {
    QList<qint64> selectedProductIds; // in the order chosen
    QList<ProductMinimalEntity> products;
    bool isLoading = false;
    bool isSubmitting = false;
    bool isSuccess = false;
    std::optional<QString> uiMessage;
    std::optional<QDateTime> startDate;
    std::optional<QDateTime> endDate;

    bool operator==(const CreateDiscountState &) const = default;

    // An absent value keeps the old one; for the dates an inner none clears them.
    struct Changes {
        std::optional<QList<qint64>> selectedProductIds;
        std::optional<QList<ProductMinimalEntity>> products;
        std::optional<bool> isLoading;
        std::optional<bool> isSubmitting;
        std::optional<bool> isSuccess;
        std::optional<QString> uiMessage;
        std::optional<std::optional<QDateTime>> startDate;
        std::optional<std::optional<QDateTime>> endDate;
    };
    [[nodiscard]] CreateDiscountState copyWith(Changes c) const;
};

// The create-discount page's holder: the store's products in short form (loaded once per
// holder), the choices of the form and the submission. "Today" is the injected clock's
// local date at the moment of each call.
class CreateDiscountCubit final : public CloseAwareCubit<CreateDiscountState> {
    Q_OBJECT
public:
    explicit CreateDiscountCubit(PromotionRepository &repository, Clock clock = systemClock(),
                                 QObject *parent = nullptr);

    // The held list, or the loaded one; empty when the load failed or did not run.
    QCoro::Task<QList<ProductMinimalEntity>> fetchMinimalProducts();
    void setSelectedProducts(QList<qint64> ids);
    void setStartDate(QDateTime date);
    void setEndDate(QDateTime date);
    void clearStartDate();
    void clearEndDate();
    QCoro::Task<void> createDiscount(int percent);

private:
    enum class Operation { loadProducts, submit };
    // The number of a new request under the counter the two operations share; none when
    // the holder is closed or that operation is already busy.
    [[nodiscard]] std::optional<quint64> _safeFetch(Operation operation);
    void _fail(const QString &message);
    [[nodiscard]] bool _current(quint64 request) const { return !isClosed() && request == _requests; }
    [[nodiscard]] QDate _today() const;

    PromotionRepository &_repository;
    Clock _clock;
    quint64 _requests = 0;
};

} // namespace velmora

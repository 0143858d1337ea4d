/*
 * Carries out the promotion and discount operations as HTTP calls and reports each as an
 * ApiResult. A public method starts the request and hands its task to _request() together with a
 * reader and an operation name for the log. Reading calls use the promotion_answers functions,
 * while changing calls use noData(), which ignores the answer's content. Transport failures are
 * returned as such, and other exceptions that reach _request() are logged and replaced by one
 * fixed text.
 */
#include "features/promotions/data/promotion_repository_impl.h"

#include "core/network/api_service.h"
#include "core/services/logging/console_logger.h"
#include "features/promotions/data/promotion_models.h"
#include "features/promotions/domain/promotion_texts.h"

#include <QDebug>

#include <exception>

namespace velmora {
namespace {

const QString kPromotions = QStringLiteral("v4/promotions");
const QString kDiscounts = QStringLiteral("v4/promotions/discounts");

QString promotionPath(qint64 id)
{
    return kPromotions + QLatin1Char('/') + QString::number(id);
}

// Stands in as the reader where only success or failure matters; it accepts any JSON and cannot
// fail.
NoData noData(const Json &)
{
    return NoData{};
}

} // namespace

// Neither argument is owned. _request() uses the logger after its await, so this object and the
// logger must outlive every call still running.
PromotionRepositoryImpl::PromotionRepositoryImpl(ApiService &api, ConsoleLogger *logger)
    : _api(api)
    , _logger(logger)
{
}

// The one routine of every call: transport failures and answers outside 2xx by their
// kind, unreadable answers as the parse failure, anything else as one plain text with
// its cause on the console.
template <typename T, typename Parse>
QCoro::Task<ApiResult<T>> PromotionRepositoryImpl::_request(QCoro::Task<HttpResponse> call, Parse parse,
                                                            const char *operation)
{
    // Declared outside the try because two handlers fill it and the shared ending below reads it.
    QString why;
    try {
        const HttpResponse response = co_await std::move(call);
        co_return ApiResult<T>::fromResponse(response, parse);
    } catch (const TransportFailure &failure) {
        // Leaves at once, so a transport failure never reaches the logging below.
        co_return ApiResult<T>::failureFromTransport(failure);
    } catch (const std::exception &e) {
        why = QString::fromUtf8(e.what());
    } catch (...) {
        why = QStringLiteral("unknown error");
    }
    const QString message = QStringLiteral("promotions: %1 failed").arg(QLatin1String(operation));
    if (_logger)
        _logger->e(message, why);
    else
        qWarning().noquote() << message << why;
    // The caller sees only this general text; the cause stays in the log.
    co_return ApiResult<T>::failure(promotion_texts::somethingWentWrong);
}

QCoro::Task<ApiResult<QList<StorePromotionEntity>>> PromotionRepositoryImpl::getStorePromotions()
{
    return _request<QList<StorePromotionEntity>>(_api.get(kPromotions), &promotion_answers::storePromotions,
                                                 "getStorePromotions");
}

QCoro::Task<ApiResult<QList<DiscountEntity>>> PromotionRepositoryImpl::getDiscounts()
{
    // Reading goes to "/active" beneath the discounts path, while creating and deleting work on
    // the path itself.
    return _request<QList<DiscountEntity>>(_api.get(kDiscounts + QStringLiteral("/active")),
                                           &promotion_answers::discounts, "getDiscounts");
}

QCoro::Task<ApiResult<QList<ProductMinimalEntity>>> PromotionRepositoryImpl::getMinimalProducts()
{
    QueryParams query{{QStringLiteral("mode"), QStringLiteral("minimal")}};
    return _request<QList<ProductMinimalEntity>>(_api.get(QStringLiteral("v4/products"), std::move(query)),
                                                 &promotion_answers::minimalProducts, "getMinimalProducts");
}

QCoro::Task<EmptyResult> PromotionRepositoryImpl::createDiscounts(DiscountRequest request)
{
    // The body is built before the coroutine starts, so an exception from toJson() would not pass
    // through the handlers in _request().
    return _request<NoData>(_api.post(kDiscounts, request.toJson()), &noData, "createDiscounts");
}

QCoro::Task<EmptyResult> PromotionRepositoryImpl::deleteDiscount(qint64 discountId)
{
    return _request<NoData>(_api.del(kDiscounts + QLatin1Char('/') + QString::number(discountId)), &noData,
                            "deleteDiscount");
}

QCoro::Task<EmptyResult> PromotionRepositoryImpl::deleteStorePromotion(qint64 promotionId)
{
    return _request<NoData>(_api.del(promotionPath(promotionId)), &noData, "deleteStorePromotion");
}

QCoro::Task<EmptyResult> PromotionRepositoryImpl::saveStorePromotion(qint64 promotionId, Json settings)
{
    // `settings` is already the caller's copy; "is_active" replaces whatever it carried.
    Json body = settings.is_object() ? std::move(settings) : Json::object();
    // Saving therefore also switches the promotion on. Settings that are not an object are
    // dropped, and the body is then just {"is_active": true}.
    body["is_active"] = true;
    return _request<NoData>(_api.put(promotionPath(promotionId), std::move(body)), &noData, "saveStorePromotion");
}

} // namespace velmora

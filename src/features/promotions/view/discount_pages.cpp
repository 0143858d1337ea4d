/*
 * Builds the create and selection pages and joins them to the router. A page reports through a
 * callback, and the callback turns the report into a pop, with a value or without one. The
 * selected ids travel back as a std::any to the coroutine that pushed the page, so both ends must
 * keep to the same type inside it, QList<qint64>.
 */
#include "features/promotions/view/discount_pages.h"

#include "core/async/fire_and_forget.h"
#include "features/promotions/bloc/create_discount_cubit.h"
#include "features/promotions/view/create_discount_screen.h"
#include "features/promotions/view/select_products_route_data.h"
#include "features/promotions/view/select_products_screen.h"
#include "ui/router/app_router.h"

namespace velmora {

namespace {

// The fallback path is used when the router gives no location for the name.
QString locationOf(AppRouter *router, const char *name, const char *fallback)
{
    return router->namedLocation(QString::fromLatin1(name)).value_or(QString::fromLatin1(fallback));
}

QCoro::Task<void> loadProducts(CreateDiscountCubit *cubit)
{
    co_await cubit->fetchMinimalProducts();
}

QCoro::Task<std::optional<QList<qint64>>> pickProducts(AppRouter *router, SelectProductsRouteData data)
{
    const QString location = locationOf(router, "selectProducts", "/promotions/select-products");
    const std::any result = co_await router->pushForResult(location, std::any(std::move(data)));
    // The pointer form of any_cast gives null instead of throwing, so an empty result or another
    // type ends as nullopt. An empty list still counts as a result.
    if (const auto *ids = std::any_cast<QList<qint64>>(&result))
        co_return *ids;
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::any> openCreateDiscount(AppRouter *router)
{
    return router->pushForResult(locationOf(router, "createDiscount", "/promotions/create-discount"));
}

QWidget *createDiscountPage(std::unique_ptr<CreateDiscountCubit> cubit, AppRouter &router)
{
    AppRouter *r = &router;
    CreateDiscountScreen::Navigation nav;
    // The lambda is no coroutine: r and data pass into the frame of pickProducts, so nothing in
    // the lambda has to outlive the wait.
    nav.pickProducts = [r](SelectProductsRouteData data) { return pickProducts(r, std::move(data)); };
    nav.close = [r](std::any result) {
        if (result.has_value())
            r->popWith(std::move(result));
        else
            r->pop();
    };
    // Taken before the move, which leaves cubit null.
    CreateDiscountCubit *holder = cubit.get();
    auto *page = new CreateDiscountScreen(std::move(cubit), std::move(nav));
    fireAndForget(loadProducts(holder), QStringLiteral("discounts.products"));
    return page;
}

QWidget *selectProductsPage(const RouteMatch &match, AppRouter &router)
{
    std::optional<SelectProductsRouteData> data = SelectProductsRouteData::fromExtra(match.extra);
    if (!data)
        return nullptr;
    AppRouter *r = &router;
    return new SelectProductsScreen(std::move(data->products), std::move(data->selectedIds),
                                    [r](std::optional<QList<qint64>> selection) {
                                        // A selection of no products is still popped as a value;
                                        // nullopt alone means that nothing was chosen.
                                        if (selection)
                                            r->popWith(std::any(*selection));
                                        else
                                            r->pop();
                                    });
}

std::optional<QString> selectProductsRedirect(const RouteMatch &match)
{
    if (SelectProductsRouteData::fromExtra(match.extra))
        return std::nullopt;
    return QStringLiteral("/promotions");
}

} // namespace velmora

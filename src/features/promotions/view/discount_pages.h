#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <any>
#include <memory>
#include <optional>

class QWidget;

namespace velmora {

class AppRouter;
class CreateDiscountCubit;
struct RouteMatch;

// The product discount pages as the route table builds them, over the router that shows
// them: the create page returns true to whoever pushed it once a discount was made, the
// selection page returns the chosen ids.

// Opens the create page on top; resumes with what it closed with.
QCoro::Task<std::any> openCreateDiscount(AppRouter *router);
// The create page over a new holder, whose product load starts at once.
[[nodiscard]] QWidget *createDiscountPage(std::unique_ptr<CreateDiscountCubit> cubit, AppRouter &router);
// The selection page with the route's data; null when the data can't be read (the
// redirect has sent the user away before).
[[nodiscard]] QWidget *selectProductsPage(const RouteMatch &match, AppRouter &router);
// "/promotions" unless the route's extra data reads as the selection page's data.
[[nodiscard]] std::optional<QString> selectProductsRedirect(const RouteMatch &match);

} // namespace velmora

/*
 * Serves the product catalogue from the owner API as coroutines that answer with an ApiResult. A
 * call builds a path and, where needed, a body or form, starts the request and hands it to run,
 * which awaits it, has the body parsed and turns exceptions into failure texts. Units and
 * categories are looked up in the cache first and stored once parsed; product lists and changes go
 * to the server. Creating, updating, deleting and restoring a product also drop the cached list of
 * categories that hold products. Product lists share one cancel token, so a newer request stops
 * the older.
 */
#include "features/products/data/product_repository_impl.h"

#include "core/async/fire_and_forget.h"
#include "core/json/json_readers.h"
#include "core/network/api_result_anywhere.h"
#include "core/network/api_service.h"
#include "core/services/cache/cache_codecs.h"
#include "core/services/cache/cache_manager.h"
#include "features/products/data/product_form_data.h"
#include "features/products/data/product_model.h"
#include "features/products/domain/texts.h"

#include <QDebug>

namespace velmora {
namespace {

// What an operation says for a transport failure: its own text, the
// transport's, or the transport's with a cancellation named "cancelled" (the
// product list).
enum class TransportText { own, fromTransport, namedCancel };

// Where an answer is read: here, or (a large one, by a parse that reads the
// body alone) on a worker.
enum class ReadOn { here, anywhere };

// The parameters are taken by value, so they live in the coroutine frame until the answer is in,
// even when the caller returned the task without awaiting it. otherFailure covers a std::exception
// that is not a TransportFailure, whatever transportText says, and transport failures too when
// transportText is own.
template <typename T, typename Parse>
QCoro::Task<ApiResult<T>> run(QCoro::Task<HttpResponse> request, Parse parse,
                              TransportText transportText,
                              QString otherFailure,
                              ReadOn readOn = ReadOn::here) {
  try {
    // An exception held by the request task is rethrown by this co_await, so the await has to stay
    // inside the try.
    HttpResponse response = co_await std::move(request);
    if (readOn == ReadOn::anywhere)
      co_return co_await fromResponseAnywhere<T>(std::move(response), parse);
    co_return ApiResult<T>::fromResponse(response, parse);
  } catch (const TransportFailure &failure) {
    // With namedCancel, a failure of another kind falls through to the transport's text below.
    if (transportText == TransportText::namedCancel &&
        failure.kind == TransportFailureKind::cancel)
      co_return ApiResult<T>::failure(products_texts::kCancelled);
    if (transportText == TransportText::own)
      co_return ApiResult<T>::failure(otherFailure);
    co_return ApiResult<T>::failureFromTransport(failure);
  } catch (const std::exception &e) {
    qWarning().noquote() << "products request failed:" << e.what();
    co_return ApiResult<T>::failure(otherFailure);
  }
}

// Throws when "product" is absent, so an answer without it is never read as a default Product with
// id 0.
Product productMember(const Json &body) {
  const Json *value = member(body, "product");
  if (!value)
    throw std::invalid_argument("\"product\" missing");
  return ProductMapper::toEntity(ProductModel::fromJson(*value));
}

// Parse for calls whose answer matters only as success or failure; the body is ignored.
NoData nothing(const Json &) { return NoData{}; }

QList<Category> toEntities(const std::vector<CategoryModel> &models) {
  QList<Category> out;
  out.reserve(qsizetype(models.size()));
  for (const CategoryModel &m : models)
    out.append(CategoryMapper::toEntity(m));
  return out;
}

QList<Unit> toEntities(const std::vector<UnitModel> &models) {
  QList<Unit> out;
  out.reserve(qsizetype(models.size()));
  for (const UnitModel &m : models)
    out.append(UnitMapper::toEntity(m));
  return out;
}

// For id 12 and tail "/image" this gives "v4/products/12/image"; without a tail it ends at the id.
QString productPath(qint64 id, const QString &tail = {}) {
  return QStringLiteral("v4/products/") + QString::number(id) + tail;
}

} // namespace

ProductRepositoryImpl::ProductRepositoryImpl(ApiService &api,
                                             CacheManager &cache)
    : ProductRepositoryImpl(api, cache, Options{}) {}

ProductRepositoryImpl::ProductRepositoryImpl(ApiService &api,
                                             CacheManager &cache,
                                             Options options)
    : _api(api), _cache(cache), _options(options) {}

ProductRepositoryImpl::~ProductRepositoryImpl() = default;

// Cache first, server second. The cache is refilled from inside the parse step, so only an answer
// whose units were all read is stored; one that makes fromJson throw never gets as far as the
// write.
QCoro::Task<ApiResult<QList<Unit>>> ProductRepositoryImpl::getUnits() {
  // Stays empty both on a miss and after a failed read, and either way the code goes on to the
  // request.
  std::optional<std::vector<UnitModel>> cached;
  try {
    cached = co_await _cache.get(unitCodec(), CacheKey::units);
  } catch (const std::exception &e) {
    // The handler only logs: C++ forbids co_await in a catch block, so the fallback request comes
    // after it.
    qWarning().noquote() << "units cache unreadable, asking the server:"
                         << e.what();
  }
  // Tests presence, not content: a cached empty list is a hit and is returned without a request.
  if (cached)
    co_return ApiResult<QList<Unit>>::success(toEntities(*cached));
  CacheManager *cache = &_cache;
  // Writes to the cache as a side effect, so run is left at its default ReadOn::here; anywhere is
  // meant for a parse that reads the body alone.
  auto parse = [cache](const Json &body) {
    std::vector<UnitModel> models;
    for (const Json &u : listMemberOf(body, "units"))
      models.push_back(UnitModel::fromJson(u));
    // Not awaited: the units are returned without waiting for the write to finish.
    fireAndForget(
        cache->set(unitCodec(), CacheKey::units, kUnitsLifetime, models),
        QStringLiteral("products.cache-units"));
    return toEntities(models);
  };
  co_return co_await run<QList<Unit>>(_api.get(QStringLiteral("v4/units")),
                                      parse, TransportText::own,
                                      products_texts::kGenericFailure);
}

QCoro::Task<ApiResult<QList<Category>>> ProductRepositoryImpl::getCategories() {
  // The last argument selects the generic text for a transport failure, as for units;
  // getCategoriesFromProducts passes the transport's text on instead.
  return _cachedCategories(CacheKey::categories,
                           QStringLiteral("v4/categories"), kCategoriesLifetime,
                           true);
}

QCoro::Task<ApiResult<QList<Category>>>
ProductRepositoryImpl::getCategoriesFromProducts() {
  // Kept for one hour only and also dropped by _dropProductCategories, since a product change can
  // alter which categories hold products.
  return _cachedCategories(CacheKey::productCategories,
                           QStringLiteral("v4/products/categories"),
                           kProductCategoriesLifetime, false);
}

// The same cache-then-server path as getUnits, for both category lists. key and path must belong
// together, because the list fetched from path is stored under key.
QCoro::Task<ApiResult<QList<Category>>>
ProductRepositoryImpl::_cachedCategories(CacheKey key, QString path,
                                         std::chrono::seconds lifetime,
                                         bool ownFailureText) {
  // Noted before asking, so a list fetched before the categories version moved
  // never lands.
  const int generation = _cache.categoriesGeneration();
  std::optional<std::vector<CategoryModel>> cached;
  try {
    cached = co_await _cache.get(categoryCodec(), key);
  } catch (const std::exception &e) {
    qWarning().noquote() << "categories cache unreadable, asking the server:"
                         << e.what();
  }
  if (cached)
    co_return ApiResult<QList<Category>>::success(toEntities(*cached));
  CacheManager *cache = &_cache;
  // Carries the generation read before the first co_await, so the write is judged by the version
  // at the start of the call, not at its end.
  auto parse = [cache, key, lifetime, generation](const Json &body) {
    std::vector<CategoryModel> models;
    for (const Json &c : listMemberOf(body, "categories"))
      models.push_back(CategoryModel::fromJson(c));
    fireAndForget(
        cache->set(categoryCodec(), key, lifetime, models, generation),
        QStringLiteral("products.cache-categories"));
    return toEntities(models);
  };
  co_return co_await run<QList<Category>>(
      _api.get(path), parse,
      ownFailureText ? TransportText::own : TransportText::fromTransport,
      products_texts::kGenericFailure);
}

// Category 7, search "tea" and deleted give "v4/products?category_id=7&search=tea&deleted=1"; with
// none of them the result is "v4/products?category_id&search".
QString
ProductRepositoryImpl::productsPath(const std::optional<QString> &search,
                                    std::optional<qint64> categoryId,
                                    bool deleted) {
  // Bare names for the parameters without a value; the search form-encoded and
  // untrimmed.
  QString path = QStringLiteral("v4/products?category_id");
  if (categoryId)
    path += QLatin1Char('=') + QString::number(*categoryId);
  path += QStringLiteral("&search");
  // An empty search is treated like no search: the bare name stays.
  if (search && !search->isEmpty())
    path += QLatin1Char('=') + formEncode(*search);
  if (deleted)
    path += QStringLiteral("&deleted=1");
  return path;
}

QCoro::Task<ApiResult<QList<Product>>>
ProductRepositoryImpl::getProducts(std::optional<QString> search,
                                   std::optional<qint64> categoryId,
                                   bool deleted) {
  // Only the newest list may deliver; each frame keeps its own token alive
  // until it ends.
  if (_listToken)
    _listToken->cancel();
  auto token = std::make_shared<CancelToken>();
  _listToken = token;
  // Touches nothing but the body and captures nothing, which is what lets ReadOn::anywhere move it
  // to a worker.
  auto parse = [](const Json &body) {
    return ProductMapper::fromJsonList(listMemberOf(body, "products"));
  };
  // The QPointer does not own the token; once a newer call has replaced _listToken, the local
  // shared_ptr in this frame is what keeps it.
  co_return co_await run<QList<Product>>(
      _api.get(productsPath(search, categoryId, deleted), {}, {},
               QPointer<CancelToken>(token.get())),
      parse, TransportText::namedCancel, products_texts::kGenericFailure,
      ReadOn::anywhere);
}

QCoro::Task<ApiResult<QList<Product>>>
ProductRepositoryImpl::getDeletedProducts(std::optional<QString> search) {
  // Goes through getProducts and so shares its token: asking for deleted products cancels a
  // running normal list, and the other way round.
  return getProducts(std::move(search), std::nullopt, true);
}

// Logs a std::exception from the cache and ends normally, so callers go on with their request or
// result. A list that could not be removed may still be served until its lifetime ends.
QCoro::Task<void> ProductRepositoryImpl::_dropProductCategories() {
  try {
    co_await _cache.remove(CacheKey::productCategories);
  } catch (const std::exception &e) {
    qWarning().noquote() << "product categories cache not dropped:" << e.what();
  }
}

QCoro::Task<ApiResult<Product>>
ProductRepositoryImpl::createProduct(ProductRequest request) {
  return _save(QStringLiteral("v4/products"), std::move(request), false);
}

QCoro::Task<ApiResult<Product>>
ProductRepositoryImpl::updateProduct(qint64 productId, ProductRequest request) {
  return _save(productPath(productId), std::move(request), true);
}

QCoro::Task<ApiResult<Product>>
ProductRepositoryImpl::_save(QString path, ProductRequest request,
                             bool update) {
  // Dropped before the save and whatever its outcome; a save that then fails costs at most a new
  // fetch of that list.
  co_await _dropProductCategories();
  MultipartForm form;
  try {
    // Made first: a picture that cannot be read fails the save before anything
    // is sent.
    form = productForm(request, update);
  } catch (const std::exception &e) {
    qWarning().noquote() << "product form not made:" << e.what();
    co_return ApiResult<Product>::failure(products_texts::kGenericFailure);
  }
  co_return co_await run<Product>(_api.post(path, std::move(form)),
                                  &productMember, TransportText::fromTransport,
                                  products_texts::kGenericFailure);
}

QCoro::Task<EmptyResult>
ProductRepositoryImpl::deleteProduct(qint64 productId) {
  co_await _dropProductCategories();
  co_return co_await run<NoData>(_api.del(productPath(productId)), &nothing,
                                 TransportText::fromTransport,
                                 products_texts::kGenericFailure);
}

QCoro::Task<EmptyResult>
ProductRepositoryImpl::deleteProductImage(qint64 productId) {
  // Leaves the category cache alone, since removing a picture moves no product between categories.
  // Not a coroutine itself: run's task is returned directly.
  return run<NoData>(_api.del(productPath(productId, QStringLiteral("/image"))),
                     &nothing, TransportText::fromTransport,
                     products_texts::kGenericFailure);
}

QCoro::Task<ApiResult<Product>>
ProductRepositoryImpl::toggleProductAvailability(qint64 productId,
                                                 ProductStatusAction action) {
  Json body = Json::object();
  body["action"] = toStd(wireText(action));
  RequestOptions options;
  // One value sets three separate limits, so by default connecting, sending and receiving are each
  // given 5000 ms.
  options.connectTimeout = _options.toggleStatusTimeout;
  options.sendTimeout = _options.toggleStatusTimeout;
  options.receiveTimeout = _options.toggleStatusTimeout;
  return run<Product>(
      _api.patch(productPath(productId, QStringLiteral("/toggle-status")),
                 std::move(body), options),
      &productMember, TransportText::fromTransport,
      products_texts::kGenericFailure);
}

QCoro::Task<EmptyResult>
ProductRepositoryImpl::restoreProduct(qint64 productId) {
  EmptyResult result = co_await run<NoData>(
      _api.post(productPath(productId, QStringLiteral("/restore"))), &nothing,
      TransportText::fromTransport, products_texts::kRestoreFailure);
  // Unlike save and delete, the cached list is dropped only after success, and the result waits
  // for the removal.
  if (result.isSuccess)
    co_await _dropProductCategories();
  co_return result;
}

QCoro::Task<EmptyResult> ProductRepositoryImpl::toggleAddon(qint64 addonId,
                                                            bool isActive,
                                                            qint64 productId) {
  Json body = Json::object();
  body["is_active"] = isActive;
  // Product 12 and add-on 5 give "v4/products/12/addons/5/status"; in the parameter list the
  // add-on id comes first.
  return run<NoData>(
      _api.patch(productPath(productId,
                             QStringLiteral("/addons/%1/status").arg(addonId)),
                 std::move(body)),
      &nothing, TransportText::fromTransport, products_texts::kGenericFailure);
}

} // namespace velmora

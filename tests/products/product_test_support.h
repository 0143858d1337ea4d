#pragma once

// Shared pieces of the products tests: the owner API client against an
// in-process simulator, the real cache on a preference store in a temporary
// folder with a clock the test moves, and the product repository over both.

#include "core/async/fire_and_forget.h"
#include "core/platform/preference_store.h"
#include "core/services/cache/cache_manager.h"
#include "core/services/cache/cache_store.h"
#include "features/products/data/product_repository_impl.h"
#include "support/sim_fixture.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace products_test {

using namespace velmora;
using namespace std::chrono_literals;

inline constexpr qint64 kStore = 101; // the seed owner's active store
inline const QString kApiPath = QStringLiteral("/api/owner/v4/");

struct ProductsFixture : SimFixture {
  QTemporaryDir dir;
  PreferenceStore prefs{dir.filePath(QStringLiteral("prefs.ini"))};
  CacheStore store{prefs};
  QDateTime now = QDateTime::currentDateTime();
  CacheManager cache{store, [this] { return now; }};
  std::unique_ptr<ProductRepositoryImpl> repo;

  ProductsFixture() : ProductsFixture(ProductRepositoryImpl::Options{}) {}
  explicit ProductsFixture(ProductRepositoryImpl::Options options) {
    signIn();
    repo = std::make_unique<ProductRepositoryImpl>(*api, cache, options);
  }

  // The requests to one path under v4/, oldest first.
  [[nodiscard]] QList<owner_sim::LoggedRequest>
  calls(const QByteArray &method, const QString &path) const {
    return requests(method, kApiPath + path);
  }
  void answerNextV4(const QByteArray &method, const QString &path, int status,
                    const QByteArray &body, int delayMs = 0) {
    answerNext(method, kApiPath + path, status, body, delayMs);
  }

  // The live record of a product as the platform holds it.
  [[nodiscard]] Json simProduct(qint64 id) const {
    const Json state = sim.state();
    for (const Json &p : state["products"])
      if (p.value("id", qint64(0)) == id)
        return p;
    return {};
  }
};

// A task started now and left running; `done` once it finished.
struct Running {
  bool done = false;
};
inline QCoro::Task<void> runInto(QCoro::Task<void> task,
                                 std::shared_ptr<Running> out) {
  co_await std::move(task);
  out->done = true;
}
inline std::shared_ptr<Running> startTask(QCoro::Task<void> task) {
  auto out = std::make_shared<Running>();
  fireAndForget(runInto(std::move(task), out), QStringLiteral("test.run"));
  return out;
}

// The names of a logged multipart form's parts, in order.
inline QStringList formNames(const owner_sim::LoggedRequest &r) {
  QStringList names;
  for (const auto &p : r.form)
    names << p.name;
  return names;
}

inline QString formValue(const owner_sim::LoggedRequest &r,
                         const QString &name) {
  for (const auto &p : r.form)
    if (p.name == name)
      return QString::fromUtf8(p.data);
  return QStringLiteral("<absent>");
}

} // namespace products_test

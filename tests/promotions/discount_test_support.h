#pragma once

// Shared pieces of the product discount tests: the owner API client against an in-process
// simulator, signed in as the seed owner, and the promotion repository over it.

#include "features/promotions/data/promotion_repository_impl.h"
#include "support/sim_fixture.h"

#include <QJsonDocument>

namespace discount_test {

using namespace velmora;

inline const QString kDiscounts = QStringLiteral("/api/owner/v4/promotions/discounts");
inline const QString kActive = QStringLiteral("/api/owner/v4/promotions/discounts/active");
inline const QString kProducts = QStringLiteral("/api/owner/v4/products");

struct DiscountFixture : SimFixture {
    PromotionRepositoryImpl repository{*api};

    DiscountFixture()
    {
        signIn();
        sim.clearRequestLog();
    }

    // Active products of the active store that carry no discount yet, in catalogue order
    // (the generator switches some of its products off).
    QList<qint64> freshProducts(int count)
    {
        const QList<qint64> made = sim.generateProducts(101, count * 2 + 1);
        QList<qint64> out;
        const Json state = sim.state();
        for (const Json &p : state["products"])
            if (made.contains(p.value("id", qint64(0))) && p.value("is_active", false) && out.size() < count)
                out << p.value("id", qint64(0));
        return out;
    }

    [[nodiscard]] static Json bodyOf(const owner_sim::LoggedRequest &request)
    {
        return Json::parse(request.body.toStdString(), nullptr, false);
    }
};

} // namespace discount_test

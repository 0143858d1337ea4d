#pragma once

#include "core/json/json.h"
#include "features/dashboard/domain/entities.h"

namespace velmora {

// The wire forms of the dashboard, read strictly: a key typed as a whole number must hold
// one, a wrong type anywhere makes the whole answer unreadable (the readers throw). An
// explicit null counts as absent.

struct DashboardSummaryModel {
    DashboardSummaryEntity value;
    [[nodiscard]] static DashboardSummaryModel fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] DashboardSummaryEntity toEntity() const { return value; }
};

struct DashboardChartPointModel : DashboardChartPointEntity {
    [[nodiscard]] static DashboardChartPointModel fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct DashboardSettlementModel {
    DashboardSettlementEntity value;
    qint64 netSales = 0; // read, never shown
    [[nodiscard]] static DashboardSettlementModel fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] DashboardSettlementEntity toEntity() const { return value; }
};

struct DashboardProductModel {
    DashboardProductEntity value;
    [[nodiscard]] static DashboardProductModel fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] DashboardProductEntity toEntity() const { return value; }
};

struct DashboardTopProductsModel {
    qint64 days = 0;
    QList<DashboardProductModel> products;
    [[nodiscard]] static DashboardTopProductsModel fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] DashboardTopProductsEntity toEntity() const;
};

struct DashboardModel {
    DashboardSummaryModel summary;
    QList<DashboardChartPointModel> chart;
    DashboardSettlementModel settlement;
    DashboardTopProductsModel topProducts;
    // `data` is the answer's "data" object (an empty object when it was absent or null).
    [[nodiscard]] static DashboardModel fromJson(const Json &data);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] DashboardEntity toEntity() const;
};

} // namespace velmora

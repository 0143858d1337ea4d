#pragma once

#include <QList>
#include <QString>

namespace velmora {

struct DashboardSummaryEntity {
    qint64 todaySales = 0;
    qint64 yesterdaySales = 0;
    qint64 monthlySales = 0;
    qint64 todayOrdersCount = 0;
    double averageOrderValue = 0; // toman, may be fractional

    bool operator==(const DashboardSummaryEntity &) const = default;
};

struct DashboardChartPointEntity {
    QString label;
    double value = 0;

    bool operator==(const DashboardChartPointEntity &) const = default;
};

struct DashboardSettlementEntity {
    qint64 grossSales = 0;
    qint64 commission = 0;
    // Negative when the store owes the platform.
    qint64 payableAmount = 0;
    qint64 orderCount = 0;
    QString lastSettlementDate; // shown as it comes; empty when there was none

    bool operator==(const DashboardSettlementEntity &) const = default;
};

struct DashboardProductEntity {
    QString name;
    qint64 salesCount = 0;
    qint64 revenue = 0;

    bool operator==(const DashboardProductEntity &) const = default;
};

struct DashboardTopProductsEntity {
    qint64 days = 0;
    QList<DashboardProductEntity> products; // the ranking: the first is number 1

    bool operator==(const DashboardTopProductsEntity &) const = default;
};

struct DashboardEntity {
    DashboardSummaryEntity summary;
    QList<DashboardChartPointEntity> chart; // left to right
    DashboardSettlementEntity settlement;
    DashboardTopProductsEntity topProducts;

    bool operator==(const DashboardEntity &) const = default;
};

} // namespace velmora

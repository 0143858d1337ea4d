#pragma once

#include "features/dashboard/domain/entities.h"

#include <QFrame>

namespace velmora {

// The best-selling products in the server's ranking.
class TopProductsWidget final : public QFrame {
    Q_OBJECT
public:
    explicit TopProductsWidget(const DashboardTopProductsEntity &top, QWidget *parent = nullptr);
};

} // namespace velmora

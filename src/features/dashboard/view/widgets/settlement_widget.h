#pragma once

#include "features/dashboard/domain/entities.h"

#include <QFrame>

#include <functional>

namespace velmora {

// The settlement status card: the open balance by direction and four lines of figures.
class SettlementWidget final : public QFrame {
    Q_OBJECT
public:
    SettlementWidget(const DashboardSettlementEntity &settlement, std::function<void()> details, QWidget *parent = nullptr);
};

} // namespace velmora

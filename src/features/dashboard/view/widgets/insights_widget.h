#pragma once

#include "features/dashboard/domain/entities.h"

#include <QFrame>

namespace velmora {

// Today against yesterday: the change in per cent, its direction by colour and icon, and
// the difference in toman.
class InsightsWidget final : public QFrame {
    Q_OBJECT
public:
    explicit InsightsWidget(const DashboardSummaryEntity &summary, QWidget *parent = nullptr);

    // The change in whole per cent (halves away from zero); 100 from a yesterday of 0 when
    // today sold anything, else 0.
    [[nodiscard]] static qint64 percentChange(qint64 today, qint64 yesterday);
};

} // namespace velmora

/*
 * Declares the card that keeps pointers to its tiles, grid and chart after construction, so that a
 * resize can move the tiles without building them again.
 */
#pragma once

#include "features/dashboard/domain/entities.h"

#include <QFrame>

#include <functional>

class QGridLayout;

namespace velmora {

class ChartWidget;

// The sales performance card: today's figure, four figure tiles and the trend chart.
class SummaryWidget final : public QFrame {
    Q_OBJECT
public:
    // Compared with contentWidth(), not with the widget's own width.
    static constexpr int kFourColumnsFrom = 760;
    static constexpr int kTileHeight = 116;

    SummaryWidget(DashboardSummaryEntity summary, QList<DashboardChartPointEntity> chart, std::function<void()> details,
                  QWidget *parent = nullptr);

    [[nodiscard]] ChartWidget *chart() const { return _chart; }
    [[nodiscard]] int gridColumns() const { return _columns; }
    [[nodiscard]] int contentWidth() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _relayout();

    QWidget *_card = nullptr;
    QGridLayout *_grid = nullptr;
    QList<QWidget *> _tiles;
    ChartWidget *_chart = nullptr;
    // Zero matches neither layout, so the first _relayout always places the tiles.
    int _columns = 0;
};

} // namespace velmora

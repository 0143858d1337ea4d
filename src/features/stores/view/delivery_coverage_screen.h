#pragma once

#include "features/stores/domain/delivery_coverage.h"
#include "ui/router/unsaved_changes_guard.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace velmora {

class AppTextField;
class DeliveryCoverageCubit;
class IconProgressButton;
class SlippyMapWidget;
class TileProvider;
struct MapHit;

// The panel and the map of the coverage page, rebuilt in place for every new coverage; the
// map's camera is fitted to the zones once, when the map is made, and stays where the
// owner moves it afterwards.
class DeliveryCoverageMap final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 900;
    static constexpr int kPanelWidth = 340;
    static inline const QMargins kFitPadding{24, 120, 24, 110};
    // The map hint pill's height, twice its corner radius, and the room kept below it for
    // its shadow.
    static constexpr int kHintHeight = 32;
    static constexpr int kHintShadowRoom = 4;

    DeliveryCoverageMap(DeliveryCoverageCubit &cubit, TileProvider *tiles, QWidget *parent = nullptr);

    void setCoverage(DeliveryCoverageRef coverage);
    [[nodiscard]] bool isWide() const { return _wide; }
    [[nodiscard]] SlippyMapWidget *map() const { return _map; }
    // The zone whose fee box shows over the map, or none.
    [[nodiscard]] std::optional<qint64> hoveredZone() const { return _hovered; }

    // The colour a zone is drawn in.
    [[nodiscard]] static QColor zoneColor(const DeliveryZone &zone);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _relayout();
    void _refreshPanel();
    void _refreshMap();
    void _hover(const std::optional<MapHit> &hit);
    void _tap(const MapHit &hit);
    void _openZone(qint64 id);

    DeliveryCoverageCubit &_cubit;
    TileProvider *_tiles;
    DeliveryCoverageRef _coverage;
    bool _wide = true;

    QScrollArea *_panelScroll = nullptr;
    QWidget *_panel = nullptr;
    QLabel *_title = nullptr;
    QLabel *_counter = nullptr;
    QPushButton *_radiusSegment = nullptr;
    QPushButton *_zoneSegment = nullptr;
    QWidget *_radiusBox = nullptr;
    QPointer<AppTextField> _radiusField;
    QWidget *_hint = nullptr;
    QWidget *_hintBox = nullptr;
    QLabel *_zonesHeading = nullptr;
    QWidget *_zoneList = nullptr;
    QVBoxLayout *_zoneListLayout = nullptr;

    QWidget *_mapArea = nullptr;
    QStackedWidget *_mapStack = nullptr;
    QLabel *_emptyText = nullptr;
    SlippyMapWidget *_map = nullptr;
    bool _fitted = false;
    QLabel *_tooltip = nullptr;
    std::optional<qint64> _hovered;
};

// The page "محدوده و هزینه ارسال": radius or zones for one store, the zones on a map and
// each zone's settings. Edits stay in its holder until the save button, after which the
// page closes itself; it asks before it lets itself be left with unsaved edits.
class DeliveryCoverageScreen final : public QWidget, public UnsavedChangesGuard {
    Q_OBJECT
public:
    // The page owns the holder, starts its load and closes it with itself. `tiles` null:
    // the tile provider of the whole run.
    explicit DeliveryCoverageScreen(std::unique_ptr<DeliveryCoverageCubit> cubit, TileProvider *tiles = nullptr,
                                    QWidget *parent = nullptr);
    [[nodiscard]] static DeliveryCoverageScreen *forStore(qint64 storeId, QWidget *parent = nullptr);
    ~DeliveryCoverageScreen() override;

    [[nodiscard]] DeliveryCoverageCubit &cubit() const { return *_cubit; }
    [[nodiscard]] DeliveryCoverageMap *coverageMap() const { return _coverageMap; }

    // A back action: refused while saving; leaves at once without unsaved edits, else
    // asks first. Resumes true when the page is leaving (closeRequested follows).
    QCoro::Task<bool> requestLeave();

    [[nodiscard]] bool hasUnsavedChanges() const override;
    QCoro::Task<bool> confirmDiscardChanges() override;

Q_SIGNALS:
    void closeRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void _render();
    QCoro::Task<void> _save();

    std::unique_ptr<DeliveryCoverageCubit> _cubit;
    QStackedWidget *_stack = nullptr;
    QWidget *_retryHolder = nullptr;
    std::optional<QString> _retryError;
    DeliveryCoverageMap *_coverageMap = nullptr;
    IconProgressButton *_saveButton = nullptr;
    bool _leaving = false;
};

} // namespace velmora

#pragma once

#include "features/stores/domain/delivery_coverage.h"

#include <QWidget>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace velmora {

class AppTextField;
class DeliveryCoverageCubit;

// The settings of one delivery zone: whether the store delivers there, the fee, the
// minimum order and the delivery time. Applying writes them into the coverage page's
// holder and closes the sheet; nothing reaches the server before the page is saved.
class ZoneSettingsSheet final : public QWidget {
    Q_OBJECT
public:
    ZoneSettingsSheet(DeliveryCoverageCubit &cubit, DeliveryZone zone, QWidget *parent = nullptr);

    [[nodiscard]] bool isZoneEnabled() const { return _enabled; }
    [[nodiscard]] AppTextField *feeField() const { return _fee; }
    [[nodiscard]] AppTextField *minimumField() const { return _minimum; }
    [[nodiscard]] AppTextField *minutesField() const { return _minutes; }
    [[nodiscard]] QAbstractButton *enabledSwitch() const { return _switch; }
    [[nodiscard]] QPushButton *applyButton() const { return _apply; }

    // Checks the fields (when the zone is on), applies and closes. False when a field
    // has an error: the sheet then stays open showing it.
    bool apply();

    // Opens the sheet over the window of `context`: a 480-wide dialog from 900 window
    // pixels on, a bottom sheet below.
    static void open(QWidget *context, DeliveryCoverageCubit &cubit, const DeliveryZone &zone);

private:
    void _refresh();
    void _fit();
    bool _validate();

    DeliveryCoverageCubit &_cubit;
    DeliveryZone _zone;
    bool _enabled;
    QAbstractButton *_switch = nullptr;
    QLabel *_subtitle = nullptr;
    QWidget *_fields = nullptr;
    QWidget *_scroll = nullptr;
    AppTextField *_fee = nullptr;
    AppTextField *_minimum = nullptr;
    AppTextField *_minutes = nullptr;
    QPushButton *_apply = nullptr;
};

} // namespace velmora

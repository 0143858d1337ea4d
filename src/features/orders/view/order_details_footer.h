#pragma once

// The order details' sticky action footer and the look of its buttons.

#include "features/orders/view/order_details_surface.h"

#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QRgb>
#include <QString>

class QLayout;
class QPushButton;
class QVBoxLayout;

namespace velmora {

class OrderActionButton;

// The details' filled or outlined button: 12 px corners, semi-bold, grey when disabled.
[[nodiscard]] QString orderButtonSheet(QRgb fill, QRgb text, QRgb border, double fillOpacity = 1.0);

// The sticky action footer: minutes, confirm, confirm and print, reject; or print and PDF
// once the order no longer waits for a decision. Every button waits while any confirm or
// reject of the holder runs.
class OrderDetailsFooter final : public QFrame {
public:
    OrderDetailsFooter(OrdersCubit &cubit, OrderDetailsShell *shell, const OrderDetailsOptions &options);

    void rebuild();
    void refreshMinutes();
    void refreshBusy();

private:
    // Empties a layout of the footer: its widgets go later, as the pressed button may be
    // among them; its nested layouts go at once.
    static void clearLayout(QLayout *layout);
    void runAccept(bool print);

    QPointer<OrdersCubit> _cubit;
    OrderDetailsShell *_shell;
    OrderDetailsOptions _options;
    QVBoxLayout *_column;
    QMap<int, QPushButton *> _chips;
    OrderActionButton *_confirm = nullptr;
    OrderActionButton *_confirmPrint = nullptr;
    OrderActionButton *_reject = nullptr;
    QPushButton *_print = nullptr;
    QPushButton *_pdf = nullptr;
};

} // namespace velmora

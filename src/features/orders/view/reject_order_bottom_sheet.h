#pragma once

#include "features/orders/data/enums/reject_reason.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QPushButton;
class QVariantAnimation;

namespace velmora {

// Asks why an order is rejected. Nothing is chosen when it opens; the reject button waits
// for a reason and closes the sheet with it. Closing it any other way gives nothing.
class RejectOrderBottomSheet final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEntranceMs = 250;

    explicit RejectOrderBottomSheet(QWidget *parent = nullptr);

    // Opens the sheet over the window of `context` and resumes with the chosen reason.
    static QCoro::Task<std::optional<RejectReason>> show(QWidget *context);

    [[nodiscard]] std::optional<RejectReason> selected() const { return _selected; }
    void select(RejectReason reason);

private:
    void _refresh();

    std::optional<RejectReason> _selected;
    QList<QPushButton *> _rows;
    QPushButton *_submit;
    QVariantAnimation *_entrance;
};

} // namespace velmora

/*
 * Lets the user pick one reason for rejecting an order and hands it back to a coroutine. show()
 * opens the sheet on a modal surface and waits for its result. A press on a row or its radio goes
 * through select(), which stores the reason in _selected and has _refresh() redraw the rows from
 * it, so the buttons' own checked states never decide anything. Submitting closes the surface with
 * the reason as an integer, which show() uses as an index into kRejectReasons; the enum's values
 * therefore have to match the positions in that array.
 */
#include "features/orders/view/reject_order_bottom_sheet.h"

#include "features/orders/view/order_view_support.h"
#include "features/orders/view/orders_view_texts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/focus_marks.h"
#include "ui/widgets/modal_surface.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace velmora {

namespace OrdersT = orders_view_texts;

namespace {

// The reason's radio, drawn in the brand colour once chosen: a ring with a dot inside it; a
// grey ring while another reason is chosen or none.
class RejectReasonRadio final : public QRadioButton {
public:
    RejectReasonRadio()
    {
        setFixedSize(22, 22);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colour = QColor::fromRgba(isChecked() ? AppColors::brand : QRgb(AppColors::muted));
        // The widget is 22 wide, so the ring is 18; its pen of 2 straddles the edge and needs 1
        // pixel of the margin. The dot below is inset by 4 more, which makes it 10 wide.
        const QRectF ring = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring);
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(colour);
            p.drawEllipse(ring.adjusted(4, 4, -4, -4));
        }
        if (showsFocusMark(this)) {
            p.setPen(QPen(AppColors::withOpacity(AppColors::brand, 0.4), 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
};

} // namespace

RejectOrderBottomSheet::RejectOrderBottomSheet(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reject-order-sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(12);

    auto *head = new QHBoxLayout;
    head->addWidget(orderText(OrdersT::kReject, 16, QFont::Bold, AppColors::textPrimary), 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("reject-sheet-close"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::icon));
    close->setIconSize(QSize(22, 22));
    connect(close, &QToolButton::clicked, this, [this] { ModalSurface::closeWith(this); });
    head->addWidget(close);
    column->addLayout(head);

    // Rows are made and stored in the order of kRejectReasons, because _refresh() pairs row i with
    // reason i.
    for (RejectReason reason : kRejectReasons) {
        auto *row = new QPushButton;
        row->setObjectName(QStringLiteral("reject-reason-") + QString::number(reasonId(reason)));
        row->setCheckable(true);
        row->setCursor(Qt::PointingHandCursor);
        row->setMinimumHeight(52);
        auto *inner = new QHBoxLayout(row);
        inner->setContentsMargins(12, 0, 12, 0);
        inner->setSpacing(10);
        auto *radio = new RejectReasonRadio;
        radio->setObjectName(QStringLiteral("reject-reason-radio"));
        // Without auto-exclusion _refresh() alone decides which radio is checked.
        radio->setAutoExclusive(false);
        connect(radio, &QRadioButton::clicked, this, [this, reason] { select(reason); });
        inner->addWidget(radio);
        QLabel *label = orderText(title(reason), 13, QFont::Medium, AppColors::textPrimary);
        // A press on the text falls through to the row. The radio does take presses, hence its own
        // connection to select().
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(label, 1);
        // A click toggles a checkable button first, so a second press on the chosen row unchecks
        // it; select() then checks it again. A reason can be changed but not taken back.
        connect(row, &QPushButton::clicked, this, [this, reason] { select(reason); });
        column->addWidget(row);
        _rows << row;
    }

    _submit = new QPushButton(OrdersT::kReject);
    _submit->setObjectName(QStringLiteral("reject-sheet-submit"));
    _submit->setMinimumHeight(48);
    _submit->setCursor(Qt::PointingHandCursor);
    _submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px; font-weight: 600; }"
                                          "QPushButton:disabled { background: %3; color: %4; }")
                               .arg(cssColour(AppColors::brand), cssColour(AppColors::onBrand), cssColour(AppColors::surface),
                                    cssColour(AppColors::disabledText)));
    connect(_submit, &QPushButton::clicked, this, [this] {
        if (_selected)
            ModalSurface::closeWith(this, QVariant::fromValue(int(*_selected)));
    });
    column->addWidget(_submit);
    _refresh();

    // Fades in while rising by a tenth of its height.
    auto *fade = new QGraphicsOpacityEffect(this);
    fade->setOpacity(0.0);
    setGraphicsEffect(fade);
    _entrance = new QVariantAnimation(this);
    _entrance->setDuration(kEntranceMs);
    _entrance->setEasingCurve(QEasingCurve::OutCubic);
    _entrance->setStartValue(0.0);
    _entrance->setEndValue(1.0);
    // With a height of 400 the content starts 40 lower, stands 20 lower at t = 0.5 and ends in its
    // place.
    connect(_entrance, &QVariantAnimation::valueChanged, this, [this, fade](const QVariant &v) {
        const double t = v.toDouble();
        fade->setOpacity(t);
        setContentsMargins(0, int((1.0 - t) * height() * 0.1), 0, 0);
    });
    // Taking the effect off also deletes it. The handler above holds a plain pointer to it, so the
    // animation must not be started again after this.
    connect(_entrance, &QVariantAnimation::finished, this, [this] {
        setGraphicsEffect(nullptr);
        setContentsMargins(0, 0, 0, 0);
    });
    _entrance->start();
}

void RejectOrderBottomSheet::select(RejectReason reason)
{
    _selected = reason;
    _refresh();
}

void RejectOrderBottomSheet::_refresh()
{
    for (int i = 0; i < _rows.size(); ++i) {
        // An empty _selected leaves every row off, which is how the sheet opens.
        const bool on = _selected && *_selected == kRejectReasons[size_t(i)];
        QPushButton *row = _rows[i];
        row->setChecked(on);
        if (auto *radio = row->findChild<QRadioButton *>())
            radio->setChecked(on);
        row->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 12px; text-align: right; }")
                               .arg(on ? cssColour(AppColors::brand, 0.10) : QStringLiteral("transparent"),
                                    on ? cssColour(AppColors::brand) : cssColour(OrderPalette::reasonBorder)));
    }
    _submit->setEnabled(_selected.has_value());
}

// Gives nullopt both when no surface could be opened and when the sheet was closed without a
// value; a caller can't tell the two apart.
QCoro::Task<std::optional<RejectReason>> RejectOrderBottomSheet::show(QWidget *context)
{
    ModalOptions options;
    options.form = ModalForm::bottomSheet;
    options.objectName = QStringLiteral("reject-order-surface");
    ModalSurface *surface = ModalSurface::open(context, new RejectOrderBottomSheet, options);
    if (!surface)
        co_return std::nullopt;
    const QVariant result = co_await surface->result();
    if (!result.isValid())
        co_return std::nullopt;
    co_return kRejectReasons[size_t(result.toInt())];
}

} // namespace velmora

// The product form's schedule section: the days of the week the product is sold on and
// its time ranges.

#include "features/products/view/product_form_screen.h"

#include "features/products/bloc/product_form_cubit.h"
#include "features/products/view/product_form_parts.h"
#include "features/products/view/texts.h"
#include "features/products/view/view_support.h"
#include "core/async/fire_and_forget.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/flow_box.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace velmora {
namespace ProductsT = products_view_texts;
using products_view::textLabel;

namespace {

// A day chip shows the holder's days and nothing else: a click asks the holder and leaves
// the chip as it is, so a refused change (the last day) keeps the chip selected.
class ProductDayChipButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    // A click on a checkable button flips it through this hook. With the body empty, the mark
    // changes only through setChecked, which _renderDays calls from the cubit's state.
    void nextCheckState() override {}
};

} // namespace

// Builds the fixed frame of the section and leaves the day and time boxes empty. _renderDays and
// _renderTimes fill them from the state, so this has to run before the first _render.
QWidget *ProductFormScreen::_buildSchedule()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(textLabel(ProductsT::kActiveDays, 13, 600, AppColors::label));
    _daysBox = new FlowBox(7);
    _daysBox->setObjectName(QStringLiteral("product-days"));
    column->addWidget(_daysBox);
    auto *hoursRow = new QHBoxLayout;
    hoursRow->addWidget(textLabel(ProductsT::kActiveHours, 13, 600, AppColors::label), 1);
    _timesCount = product_form::countChip(QStringLiteral("product-times-count"));
    hoursRow->addWidget(_timesCount);
    column->addLayout(hoursRow);
    _timesBox = new QWidget;
    // This layout stays for the life of the box: clearLater empties it and _renderTimes adds to it
    // again.
    auto *timesColumn = new QVBoxLayout(_timesBox);
    timesColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_timesBox);
    _addTime = product_form::secondaryButton(ProductsT::kAddTimeRange, QStringLiteral("add"), 46);
    _addTime->setObjectName(QStringLiteral("add-time-range-button"));
    connect(_addTime, &QPushButton::clicked, this,
            [this] { fireAndForget(_openTimeSheet(), QStringLiteral("products.form.time-sheet")); });
    column->addWidget(_addTime);
    return _section(QStringLiteral("product-schedule-section"), ProductsT::kScheduleSection, ProductsT::kScheduleSectionHint,
                    QStringLiteral("schedule"), content);
}

// Throws away the old chips and builds a new set, so checked and enabled marks come straight from
// the given state. _render calls it when the days or the submitting flag change.
void ProductFormScreen::_renderDays(const ProductFormState &s)
{
    static_cast<FlowBox *>(_daysBox)->clear();
    const QList<qint64> selected = s.normalizedDays();
    for (const ProductDayChip &chip : productDayChips()) {
        auto *button = new ProductDayChipButton(chip.label);
        button->setObjectName(QStringLiteral("product-day-%1").arg(chip.day));
        button->setCheckable(true);
        button->setChecked(selected.contains(chip.day));
        button->setEnabled(!s.isSubmitting);
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(34);
        // The fifth colour is used twice, for the text and the border of a checked chip, so one
        // argument fills both places.
        setThemedStyleSheet(button, [] {
            return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
                                  " padding: 0 12px; font-size: 12px; }"
                                  "QPushButton:checked { background: %4; color: %5; border-color: %5; font-weight: 700; }")
                .arg(QColor::fromRgba(AppColors::card).name(), QColor::fromRgba(AppColors::body).name(),
                     QColor::fromRgba(AppColors::outline).name(),
                     AppColors::withOpacity(AppColors::brand, 0.08).name(QColor::HexArgb),
                     QColor::fromRgba(AppColors::brand).name());
        });
        // The handler gets its own copy of the number and does not depend on the loop variable.
        const qint64 day = chip.day;
        connect(button, &QPushButton::clicked, this, [this, day] {
            _cubit->toggleDay(day);
            _markDirty(); // also when the set stays as it was
        });
        static_cast<FlowBox *>(_daysBox)->add(button);
    }
}

// Rebuilds the list of ranges from the state: one chip for each range, or a single message when
// there are none. The old widgets go through clearLater because a press on a chip's remove button
// can lead back here.
void ProductFormScreen::_renderTimes(const ProductFormState &s)
{
    product_form::clearLater(_timesBox);
    // Written before the empty check, so the counter also shows zero.
    _timesCount->setText(QString::number(s.times.size()) + ProductsT::kItems);
    if (s.times.isEmpty()) {
        _timesBox->layout()->addWidget(product_form::emptyMessage(ProductsT::kAllDay, QStringLiteral("product-times-empty")));
        return;
    }
    auto *flow = new FlowBox(8);
    int index = 0;
    for (const ActivityTimePtr &time : s.times) {
        auto *chip = new QFrame;
        // The index makes the name unique within the list, and the style rule below selects by
        // that name. Names are dealt out afresh on each rebuild, so after the first of three
        // ranges is removed the former second one becomes product-time-0.
        chip->setObjectName(QStringLiteral("product-time-%1").arg(index));
        chip->setAttribute(Qt::WA_StyledBackground);
        const QString name = chip->objectName();
        setThemedStyleSheet(chip, [name] {
            // The rule names this one frame because QLabel derives from QFrame: a bare QFrame
            // selector would draw the border and background around the label inside as well.
            return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }")
                .arg(name, QColor::fromRgba(AppColors::surface).name(), QColor::fromRgba(AppColors::border).name());
        });
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(8, 4, 10, 4);
        row->setSpacing(4);
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("product-time-remove-%1").arg(index));
        remove->setIcon(AppIcons::icon(QStringLiteral("close"), AppColors::icon));
        remove->setIconSize(QSize(14, 14));
        remove->setAutoRaise(true);
        remove->setEnabled(!s.isSubmitting);
        // The handler keeps a copy of the pointer and removes by range, not by index, so it does
        // not rely on the position the chip had when it was built.
        ActivityTimePtr range = time;
        connect(remove, &QToolButton::clicked, this, [this, range] {
            _cubit->removeTime(range);
            _markDirty();
        });
        row->addWidget(remove);
        auto *label = textLabel(time->label(), 12, 600, AppColors::textPrimary);
        // Fixes the direction of the time text whatever direction the surrounding layout runs in.
        label->setLayoutDirection(Qt::LeftToRight);
        row->addWidget(label);
        flow->add(chip);
        ++index;
    }
    _timesBox->layout()->addWidget(flow);
}

// Waits for the sheet, then judges by the number of ranges whether something was added: going from
// 2 to 3 marks the form as edited, while closing the sheet with 2 still there leaves the flag
// alone.
QCoro::Task<void> ProductFormScreen::_openTimeSheet()
{
    QPointer<ProductFormScreen> self(this);
    const qsizetype before = _cubit->state().times.size();
    co_await showAddTimeBottomSheet(this, _cubit.get(), _options.pickTime);
    // The form may be destroyed while the sheet is open, so self has to be tested before _cubit,
    // which is a member of the form.
    if (self && _cubit->state().times.size() != before)
        _markDirty();
}

} // namespace velmora

/*
 * Lets the owner choose a start and an end time and adds the range to the product form. Pressing a
 * tile runs _pick, which awaits the picker, stores the time and calls _refresh; that updates the
 * texts and enables the button once both times are set. The button leads to submit, which checks
 * the range, adds it to the form's holder and closes the surface, or shows a message and leaves
 * the sheet open. showAddTimeBottomSheet opens the sheet and resumes when it has closed.
 */
#include "features/products/view/add_time_bottom_sheet.h"

#include "core/async/fire_and_forget.h"
#include "features/products/bloc/product_form_cubit.h"
#include "features/products/view/texts.h"
#include "features/products/view/view_support.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/numeric_time_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {
namespace ProductsT = products_view_texts;
using products_view::textLabel;

namespace {

// Used in place of an empty picker, such as the default argument of showAddTimeBottomSheet;
// calling an empty std::function would throw.
QCoro::Task<std::optional<QTime>> defaultPicker(QWidget *context)
{
    co_return co_await showNumericTimePicker(context);
}

} // namespace

// cubit is not owned and must outlive the sheet, which tests it only for null.
AddTimeBottomSheet::AddTimeBottomSheet(ProductFormCubit *cubit, ProductTimePicker picker, QWidget *parent)
    : QWidget(parent)
    , _cubit(cubit)
    , _picker(picker ? std::move(picker) : ProductTimePicker(defaultPicker))
{
    setObjectName(QStringLiteral("add-time-bottom-sheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(0);
    column->addWidget(textLabel(ProductsT::kAddTimeRange, 16, 600, AppColors::textPrimary));
    column->addSpacing(4);
    column->addWidget(textLabel(ProductsT::kTimeSheetHint, 12, 400, AppColors::description, true));
    column->addSpacing(20);
    // value is the address of a member label, so the call that builds a tile also fills _startText
    // or _endText.
    auto tile = [this](const QString &title, const QString &name, QLabel **value, bool start) {
        QPointer<AddTimeBottomSheet> self(this);
        auto *frame = new PressFrame([self, start] {
            if (self)
                fireAndForget(self->_pick(start), QStringLiteral("products.time-sheet.pick"));
        });
        frame->setObjectName(name);
        frame->setCursor(Qt::PointingHandCursor);
        AppDecorations::apply(frame, AppDecorations::box);
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(14, 10, 14, 10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(textLabel(title, 14, 600, AppColors::textPrimary));
        *value = textLabel(ProductsT::kNoTime, 13, 400, AppColors::description);
        (*value)->setObjectName(name + QStringLiteral("-value"));
        texts->addWidget(*value);
        row->addLayout(texts, 1);
        row->addWidget(iconLabel(QStringLiteral("schedule"), AppColors::icon, 22));
        return frame;
    };
    column->addWidget(tile(ProductsT::kStart, QStringLiteral("time-range-start"), &_startText, true));
    column->addSpacing(12);
    column->addWidget(tile(ProductsT::kEnd, QStringLiteral("time-range-end"), &_endText, false));
    column->addSpacing(20);
    _confirm = new QPushButton(ProductsT::kConfirm);
    _confirm->setObjectName(QStringLiteral("time-range-confirm"));
    _confirm->setFixedHeight(55);
    _confirm->setCursor(Qt::PointingHandCursor);
    AppButtonStyles::apply(_confirm, AppButtonStyles::primary);
    connect(_confirm, &QPushButton::clicked, this, [this] { submit(); });
    column->addWidget(_confirm);
    column->addSpacing(20);
    // Comes last because it uses both labels and the button, which have no value until they are
    // made above.
    _refresh();
}

QCoro::Task<void> AddTimeBottomSheet::_pick(bool start)
{
    QPointer<AddTimeBottomSheet> self(this);
    // A copy in the coroutine frame: if the sheet is destroyed while the picker is open, _picker
    // goes with it, and the running call may still need the function object.
    ProductTimePicker picker = _picker;
    const std::optional<QTime> time = co_await picker(this);
    // self is tested before any member is touched after the wait. A cancelled picker keeps the
    // time chosen earlier.
    if (!self || !time)
        co_return;
    (start ? _start : _end) = time;
    _refresh();
}

void AddTimeBottomSheet::_refresh()
{
    // Fixed to Persian, whatever the system's locale is.
    const QLocale locale(QLocale::Persian, QLocale::Iran);
    _startText->setText(_start ? locale.toString(*_start, QLocale::ShortFormat) : ProductsT::kNoTime);
    _endText->setText(_end ? locale.toString(*_end, QLocale::ShortFormat) : ProductsT::kNoTime);
    _confirm->setEnabled(_start && _end);
}

void AddTimeBottomSheet::submit()
{
    // Repeats the button's condition because submit is public and can be called without a click.
    if (!_start || !_end || !_cubit)
        return;
    // Minutes after midnight, seconds dropped: 08:30 gives 8 * 60 + 30 = 510.
    const qint64 start = _start->hour() * 60 + _start->minute();
    const qint64 end = _end->hour() * 60 + _end->minute();
    // Reversed before overlapping: a range that is both shows only this.
    if (start >= end) {
        // Also reached for equal times and for a range across midnight: 22:00 to 02:00 is 1320
        // against 120.
        MySnackBar(this).show(ProductsT::kEndBeforeStart);
        return;
    }
    ActivityTimePtr range = makeActivityTime(start, end);
    if (_cubit->hasOverlap(*range)) {
        MySnackBar(this).show(ProductsT::kOverlap);
        return;
    }
    _cubit->addTime(std::move(range));
    ModalSurface::closeWith(this);
}

QCoro::Task<void> showAddTimeBottomSheet(QWidget *context, ProductFormCubit *cubit, ProductTimePicker picker)
{
    auto *sheet = new AddTimeBottomSheet(cubit, std::move(picker));
    ModalOptions options;
    options.form = ModalForm::bottomSheet;
    options.sheetRadius = 24;
    options.hostsSnackBars = true;
    options.objectName = QStringLiteral("add-time-surface");
    ModalSurface *surface = ModalSurface::open(context, sheet, options);
    if (!surface)
        co_return;
    // Waits for the closing only; the caller is not told whether a range was added and finds it in
    // the form's holder.
    co_await surface->result();
}

} // namespace velmora

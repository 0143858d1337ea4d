/*
 * Shows a clock face on which the hour and then the minute are picked, and hands the result to a
 * coroutine. ClockDial owns the time and the mode; the mouse handlers change them through setTime
 * and setMode, which repaint and signal. ClockTimePicker listens to those signals and copies the
 * dial's state into its two header buttons, which in turn switch the mode. showClockTimePicker
 * opens the picker in a modal surface and waits for the value its buttons close it with.
 */
#include "ui/widgets/clock_time_picker.h"

#include "core/utils/digits.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/kit_styles.h"
#include "ui/widgets/modal_surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {

const QString dialTitle = QStringLiteral("انتخاب زمان");
const QString cancelText = QStringLiteral("انصراف");
const QString okText = QStringLiteral("تایید");

QString twoDigits(int v)
{
    // Padded before the conversion, so that the added zero becomes a Persian digit too.
    return toPersianDigits(QString::number(v).rightJustified(2, u'0'));
}

// The angle of a position on the dial, in degrees clockwise from twelve o'clock.
qreal angleOf(QPointF v)
{
    // Screen y grows downwards, so it is negated, and x comes first to measure from twelve
    // o'clock. Straight right gives 90; straight left gives -90, which becomes 270.
    qreal a = std::atan2(v.x(), -v.y()) * 180.0 / M_PI;
    return a < 0 ? a + 360.0 : a;
}

} // namespace

ClockDial::ClockDial(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("clock-dial"));
    // A clock reads the same in every language.
    setLayoutDirection(Qt::LeftToRight);
    setMinimumSize(220, 220);
    setCursor(Qt::PointingHandCursor);
}

// An invalid or unchanged time is dropped, so a drag within one step sends no signal. The new time
// is stored before the signal because listeners read it back from the dial.
void ClockDial::setTime(QTime time)
{
    if (!time.isValid() || time == _time)
        return;
    _time = time;
    update();
    Q_EMIT timeChanged(_time);
}

void ClockDial::setMode(Mode mode)
{
    if (mode == _mode)
        return;
    _mode = mode;
    update();
    Q_EMIT modeChanged(_mode);
}

QPointF ClockDial::centre() const
{
    // In QRectF the centre of a 220 px dial is 110; the integer QRect would give 109.
    return QRectF(rect()).center();
}

qreal ClockDial::outerRadius() const
{
    // The 22 px leave room for the 17 px knob at the end of the hand. paintEvent adds the same
    // number back to get the face, so change both together.
    return std::min(width(), height()) / 2.0 - 22.0;
}

qreal ClockDial::innerRadius() const
{
    return outerRadius() - 34.0;
}

// Hours 0 to 11 lie on the outer ring and 12 to 23 on the inner one, at the same angles. On a 220
// px dial the radii are 88 and 54, so hour 15 is at 3 * 30 = 90 degrees on the inner ring, the
// point (164, 110).
QPoint ClockDial::pointFor(int value, Mode mode) const
{
    qreal radius = outerRadius();
    qreal angle = 0;
    if (mode == Mode::hours) {
        angle = (value % 12) * 30.0;
        if (value >= 12)
            radius = innerRadius();
    } else {
        angle = value * 6.0;
    }
    const qreal rad = angle * M_PI / 180.0;
    return (centre() + QPointF(radius * std::sin(rad), -radius * std::cos(rad))).toPoint();
}

// The inverse of pointFor: rounds to the nearest step and keeps the other half of the time. The
// remainder closes the circle: 350 degrees rounds to step 12, which is 0, and 358 degrees to
// minute 60, also 0. Between the rings the border is halfway, 71 px on a 220 px dial, so 350
// degrees at 60 px from the centre means hour 12.
void ClockDial::pick(QPointF pos)
{
    const QPointF v = pos - centre();
    const qreal angle = angleOf(v);
    if (_mode == Mode::hours) {
        const int step = int(std::lround(angle / 30.0)) % 12;
        const qreal distance = std::hypot(v.x(), v.y());
        const bool inner = distance < (outerRadius() + innerRadius()) / 2.0;
        setTime(QTime(inner ? step + 12 : step, _time.minute()));
    } else {
        setTime(QTime(_time.hour(), int(std::lround(angle / 6.0)) % 60));
    }
}

void ClockDial::mousePressEvent(QMouseEvent *event)
{
    pick(event->position());
}

void ClockDial::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        pick(event->position());
}

void ClockDial::mouseReleaseEvent(QMouseEvent *event)
{
    pick(event->position());
    // Moves on only at release, so the hour can still be corrected by dragging. In minutes mode
    // the dial stays where it is.
    if (_mode == Mode::hours)
        setMode(Mode::minutes);
}

// Painted from back to front: face, hand, knob, then the numbers, so that the selected number
// stands on the knob in its contrasting colour.
void ClockDial::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = centre();
    const qreal face = outerRadius() + 22.0;
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::withOpacity(AppColors::overlay, 20 / 255.0));
    p.drawEllipse(c, face, face);

    const QColor brand = QColor::fromRgba(AppColors::brand);
    const int selected = _mode == Mode::hours ? _time.hour() : _time.minute();
    const QPointF hand = pointFor(selected, _mode);
    p.setPen(QPen(brand, 2));
    p.drawLine(c, hand);
    p.setPen(Qt::NoPen);
    p.setBrush(brand);
    p.drawEllipse(c, 3.5, 3.5);
    p.drawEllipse(hand, 17, 17);

    QFont f = font();
    const auto label = [&](int value, const QString &text, int pixelSize) {
        f.setPixelSize(pixelSize);
        p.setFont(f);
        const QPointF at = pointFor(value, _mode);
        p.setPen(QColor::fromRgba(value == selected ? AppColors::onBrand : AppColors::textPrimary));
        p.drawText(QRectF(at.x() - 18, at.y() - 18, 36, 36), Qt::AlignCenter, text);
    };
    if (_mode == Mode::hours) {
        for (int h = 0; h < 24; ++h)
            label(h, twoDigits(h), h >= 12 ? 12 : 14);
    } else {
        for (int m = 0; m < 60; m += 5)
            label(m, twoDigits(m), 14);
        // Only every fifth minute has a number. For one such as 23 a small dot on the knob marks
        // the exact spot instead.
        if (selected % 5 != 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(AppColors::onBrand));
            p.drawEllipse(hand, 2.5, 2.5);
        }
    }
}

ClockTimePicker::ClockTimePicker(QTime initial, QWidget *parent)
    : QWidget(parent)
    , _dial(new ClockDial)
    , _hour(new QPushButton)
    , _minute(new QPushButton)
{
    setObjectName(QStringLiteral("clock-time-picker"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 12);
    column->setSpacing(14);

    auto *title = new QLabel(dialTitle);
    AppTextStyles::apply(title, AppTextStyles::description);
    column->addWidget(title);

    auto *header = new QWidget;
    // Keeps the hour to the left of the minute in a right-to-left program too.
    header->setLayoutDirection(Qt::LeftToRight);
    setThemedStyleSheet(header, [] { return KitStyles::timePicker(themeColors()); });
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (QPushButton *part : {_hour, _minute}) {
        part->setCheckable(true);
        part->setFixedSize(88, 64);
        part->setProperty("clockPart", true);
        part->setCursor(Qt::PointingHandCursor);
    }
    _hour->setObjectName(QStringLiteral("clock-hour"));
    _minute->setObjectName(QStringLiteral("clock-minute"));
    auto *colon = new QLabel(QStringLiteral(":"));
    colon->setProperty("clockColon", true);
    row->addStretch(1);
    row->addWidget(_hour);
    row->addWidget(colon);
    row->addWidget(_minute);
    row->addStretch(1);
    column->addWidget(header);

    // An invalid initial time becomes 12:00. No signal is connected yet, so the refresh at the end
    // does the first fill of the header.
    _dial->setTime(initial.isValid() ? initial : QTime(12, 0));
    column->addWidget(_dial, 0, Qt::AlignHCenter);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(cancelText);
    cancel->setObjectName(QStringLiteral("clock-cancel"));
    AppButtonStyles::apply(cancel, AppButtonStyles::text);
    auto *ok = new QPushButton(okText);
    ok->setObjectName(QStringLiteral("clock-confirm"));
    AppButtonStyles::apply(ok, AppButtonStyles::text);
    actions->addWidget(cancel);
    actions->addWidget(ok);
    column->addLayout(actions);

    connect(_hour, &QPushButton::clicked, this, [this] { _dial->setMode(ClockDial::Mode::hours); });
    connect(_minute, &QPushButton::clicked, this, [this] { _dial->setMode(ClockDial::Mode::minutes); });
    connect(_dial, &ClockDial::timeChanged, this, [this] { refresh(); });
    connect(_dial, &ClockDial::modeChanged, this, [this] { refresh(); });
    connect(cancel, &QPushButton::clicked, this, [this] { ModalSurface::closeWith(this); });
    connect(ok, &QPushButton::clicked, this, [this] { ModalSurface::closeWith(this, _dial->time()); });
    refresh();
}

void ClockTimePicker::refresh()
{
    _hour->setText(twoDigits(_dial->time().hour()));
    _minute->setText(twoDigits(_dial->time().minute()));
    _hour->setChecked(_dial->mode() == ClockDial::Mode::hours);
    _minute->setChecked(_dial->mode() == ClockDial::Mode::minutes);
}

QCoro::Task<std::optional<QTime>> showClockTimePicker(QWidget *context, QTime initial)
{
    ModalOptions options;
    options.form = ModalForm::dialog;
    options.dialogWidth = 340;
    options.objectName = QStringLiteral("clock-picker-surface");
    ModalSurface *surface = ModalSurface::open(context, new ClockTimePicker(initial), options);
    if (!surface)
        co_return std::nullopt;
    const QVariant result = co_await surface->result();
    // Anything but a valid time, such as closing without a choice, counts as no answer. After the
    // wait neither context nor surface is used, so they need not outlive it for this function.
    if (!result.canConvert<QTime>() || !result.toTime().isValid())
        co_return std::nullopt;
    co_return result.toTime();
}

} // namespace velmora

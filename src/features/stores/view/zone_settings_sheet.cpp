/*
 * Edits a private copy of one delivery zone and hands the outcome to the coverage cubit in a
 * single call. The switch drives _enabled, and _refresh brings the subtitle, the switch's own lock
 * and the fields' visibility in line with it. apply() checks the fields if the zone is on, passes
 * the values on and closes the surface; closing in another way leaves the cubit untouched.
 * Whatever changes the content's height ends in _fit, which makes the surface lay itself out
 * again.
 */
#include "features/stores/view/zone_settings_sheet.h"

#include "core/utils/input_formatters.h"
#include "features/stores/bloc/delivery_coverage_cubit.h"
#include "features/stores/domain/delivery_coverage_texts.h"
#include "features/stores/domain/zone_settings_validation.h"
#include "features/stores/view/store_schedule_controls.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/fitted_scroll_area.h"
#include "ui/widgets/modal_surface.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

namespace CoverageT = coverage_texts;

// Each of these specs serves twice: numberField takes the label from it, and _validate hands the
// whole of it to zoneNumberFieldError. A changed limit therefore needs no change in the code that
// builds the fields.
const ZoneNumberField kFee{CoverageT::kFeeLabel, true, 0, std::nullopt};
const ZoneNumberField kMinimum{CoverageT::kMinimumLabel, false, 0, std::nullopt};
const ZoneNumberField kMinutes{CoverageT::kMinutesLabel, false, 1, 1440};

QString decimal(const std::optional<qint64> &value)
{
    // An unset value becomes an empty field while 0 becomes "0", so the two stay distinct on
    // screen.
    return value ? QString::number(*value) : QString();
}

AppTextField *numberField(const ZoneNumberField &spec, const std::optional<qint64> &value, const QString &objectName)
{
    auto *field = new AppTextField(spec.label);
    field->setObjectName(objectName);
    QLineEdit *edit = field->lineEdit();
    edit->setObjectName(objectName + QStringLiteral("-edit"));
    edit->setValidator(new EnglishDigitInputFormatter(edit));
    // Numbers read left to right, from the left edge.
    edit->setLayoutDirection(Qt::LeftToRight);
    // Qt mirrors a plain AlignLeft in a right-to-left layout; AlignAbsolute makes it mean the
    // physical left.
    edit->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    // The fields stand 12 apart; a message, when there is one, makes room for itself.
    field->setHelpLineReserved(false);
    field->setText(decimal(value));
    return field;
}

} // namespace

ZoneSettingsSheet::ZoneSettingsSheet(DeliveryCoverageCubit &cubit, DeliveryZone zone, QWidget *parent)
    : QWidget(parent)
    , _cubit(cubit)
    , _zone(std::move(zone))
    , _enabled(_zone.enabled)
{
    setObjectName(QStringLiteral("zone-settings-sheet"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 10, 20, 20);
    column->setSpacing(14);

    auto *grab = new QWidget;
    grab->setObjectName(QStringLiteral("zone-settings-grab"));
    grab->setFixedSize(42, 4);
    grab->setAttribute(Qt::WA_StyledBackground);
    grab->setStyleSheet(QStringLiteral("QWidget#zone-settings-grab { background: %1; border-radius: 2px; }")
                            .arg(QColor::fromRgba(AppColors::outline).name()));
    column->addWidget(grab, 0, Qt::AlignHCenter);

    auto *switchRow = new QHBoxLayout;
    switchRow->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(_zone.name);
    title->setObjectName(QStringLiteral("zone-settings-title"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    AppTextStyles::apply(title, AppTextStyles::title);
    texts->addWidget(title);
    _subtitle = new QLabel;
    _subtitle->setObjectName(QStringLiteral("zone-settings-subtitle"));
    _subtitle->setTextFormat(Qt::PlainText);
    _subtitle->setWordWrap(true);
    AppTextStyles::apply(_subtitle, AppTextStyles::description);
    texts->addWidget(_subtitle);
    switchRow->addLayout(texts, 1);
    _switch = new ToggleSwitch;
    _switch->setObjectName(QStringLiteral("zone-settings-enabled"));
    // Set before the signal is connected. A toggled signal at this point would run _refresh while
    // _fields, _scroll and the rest are still null.
    _switch->setChecked(_enabled);
    connect(_switch, &QAbstractButton::toggled, this, [this](bool on) {
        _enabled = on;
        _refresh();
    });
    switchRow->addWidget(_switch, 0, Qt::AlignVCenter);
    column->addLayout(switchRow);

    _fields = new QWidget;
    auto *fields = new QVBoxLayout(_fields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(12);
    _fee = numberField(kFee, _zone.deliveryFee, QStringLiteral("zone-settings-fee"));
    _minimum = numberField(kMinimum, _zone.minimumOrderAmount, QStringLiteral("zone-settings-minimum"));
    _minutes = numberField(kMinutes, _zone.estimatedDeliveryMinutes, QStringLiteral("zone-settings-minutes"));
    fields->addWidget(_fee);
    fields->addWidget(_minimum);
    fields->addWidget(_minutes);
    column->addWidget(_fields);

    _apply = new IconProgressButton(CoverageT::kApplyZone, QLatin1String(ScheduleIcons::check));
    // The click handler drops apply()'s return value: on an error the fields already show what is
    // wrong and the sheet just stays open.
    _apply->setObjectName(QStringLiteral("zone-settings-apply"));
    _apply->setFixedHeight(55);
    connect(_apply, &QPushButton::clicked, this, [this] { apply(); });
    column->addWidget(_apply);

    auto *scroll = new FittedScrollArea(content);
    // Transparent, so that the panel's rounded corners show.
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    _scroll = scroll;
    outer->addWidget(_scroll);
    // Has to come last, since _refresh and the _fit it calls use the switch, the fields and the
    // scroll area.
    _refresh();
}

void ZoneSettingsSheet::_refresh()
{
    // A required zone keeps one subtitle in both positions. If it arrives switched off, the switch
    // is still usable; turning it on comes back here through the toggled handler and locks it.
    if (_zone.isRequiredForDelivery)
        _subtitle->setText(CoverageT::kZoneRequired);
    else
        _subtitle->setText(_enabled ? CoverageT::kZoneOn : CoverageT::kZoneOff);
    // A required zone may be switched on, never off.
    _switch->setEnabled(!(_zone.isRequiredForDelivery && _enabled));
    // Hiding keeps the typed texts, so switching off and on again brings them back, and apply()
    // can still read them while they are hidden.
    _fields->setVisible(_enabled);
    _fit();
}

void ZoneSettingsSheet::_fit()
{
    // The sheet grows and shrinks with its fields and their messages; it scrolls only once
    // the window leaves no more room.
    _fields->parentWidget()->layout()->activate();
    // The content's layout was activated just before, so the size reported upwards from here is
    // the new one and not that from before the fields or messages changed.
    _scroll->updateGeometry();
    // There may be no surface yet: when open() builds the sheet, the constructor gets here before
    // the sheet is handed over. The event is posted, so the surface handles it once control is
    // back in the event loop, and Qt deletes it afterwards.
    if (ModalSurface *surface = ModalSurface::of(this))
        QCoreApplication::postEvent(surface, new QEvent(QEvent::LayoutRequest));
}

bool ZoneSettingsSheet::_validate()
{
    bool ok = true;
    const std::pair<AppTextField *, const ZoneNumberField *> checks[] = {{_fee, &kFee}, {_minimum, &kMinimum}, {_minutes, &kMinutes}};
    // The loop does not stop at the first error, so one press marks all the wrong fields at once.
    for (const auto &[field, spec] : checks) {
        const auto error = zoneNumberFieldError(*spec, field->text());
        // A field that passes gets an empty text, which replaces the message of an earlier
        // attempt.
        field->setErrorText(error.value_or(QString()));
        ok = ok && !error;
    }
    // Messages take up room only while they exist, so the height may have changed in either
    // direction, on success too.
    _fit();
    return ok;
}

bool ZoneSettingsSheet::apply()
{
    // The check is skipped for a zone that is off because its messages would appear on hidden
    // fields, and the owner could not see why the sheet refuses to close.
    if (_enabled && !_validate())
        return false;
    // Switched off, the hidden fields go in as they stand, without a check.
    _cubit.updateZone(_zone.id, _enabled, zoneNumberValue(_fee->text()), zoneNumberValue(_minimum->text()),
                      zoneNumberValue(_minutes->text()));
    // Comes after the update, once everything needed has been read from the fields.
    ModalSurface::closeWith(this, true);
    return true;
}

// Returns at once and waits for no result, because apply() writes to the cubit itself. The zone is
// copied into the sheet, so `zone` may refer to an element the cubit later replaces. The cubit is
// held by reference and has to outlive the sheet.
void ZoneSettingsSheet::open(QWidget *context, DeliveryCoverageCubit &cubit, const DeliveryZone &zone)
{
    ModalOptions options;
    options.form = ModalForm::adaptive;
    options.wideBreakpoint = 900;
    options.dialogWidth = 480;
    options.dialogRadius = 24;
    options.sheetRadius = 24;
    options.sheetMaxHeightFactor = 0.92;
    options.dragHandle = false; // the sheet draws its own grab bar
    options.objectName = QStringLiteral("zone-settings-surface");
    ModalSurface::open(context, new ZoneSettingsSheet(cubit, zone), options);
}

} // namespace velmora

/*
 * Draws the delivery coverage page: a map of zones next to a panel that chooses between radius and
 * zone coverage, framed by a back bar and a save button. The cubit holds the state. Input reaches
 * it through setType, setRadius, the zone sheet and save, and its changed signal runs _render,
 * which passes the coverage to setCoverage to redraw panel and map. Leaving by the bar or a key
 * goes through requestLeave, which asks about unsaved edits, while a successful save leaves
 * without asking. Both ways end in closeRequested, sent from the event loop.
 */
#include "features/stores/view/delivery_coverage_screen.h"

#include "core/async/fire_and_forget.h"
#include "core/di/service_registry.h"
#include "core/utils/digits.h"
#include "core/utils/input_formatters.h"
#include "core/utils/money.h"
#include "features/stores/bloc/delivery_coverage_cubit.h"
#include "features/stores/domain/delivery_coverage_texts.h"
#include "features/stores/view/store_schedule_controls.h"
#include "features/stores/view/zone_settings_sheet.h"
#include "ui/map/slippy_map_widget.h"
#include "ui/map/tile_provider.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/fitted_scroll_area.h"
#include "ui/widgets/my_loading.h"
#include "ui/widgets/my_retry_widget.h"
#include "ui/widgets/my_snack_bar.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace velmora {

namespace {

namespace CoverageT = coverage_texts;

QLabel *coverageIcon(const char *name, QColor colour, int size)
{
    return velmora::iconLabel(QLatin1String(name), colour, size);
}

// Being switched off outranks the fee, so a disabled zone shows the off text even when a fee is
// set. The caller supplies the wording for a missing fee because the list and the tooltip phrase
// it differently. A fee of 0 is still a set fee and is formatted as an amount.
QString feeText(const DeliveryZone &zone, const QString &noFee)
{
    if (!zone.enabled)
        return CoverageT::kDeliveryOff;
    return zone.deliveryFee ? formatToman(*zone.deliveryFee) : noFee;
}

// One segment of the type choice: its icon right before its label, both centred; filled
// with the brand colour while selected.
class SegmentButton final : public QPushButton {
public:
    // The button's own text stays empty and two labels in its layout draw the content, which is
    // why the accessible name has to be set by hand.
    SegmentButton(const QString &label, const char *icon)
        : _iconName(QLatin1String(icon))
        , _icon(new QLabel)
        , _text(new QLabel(label))
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(40);
        setAccessibleName(label);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 0, 10, 0);
        row->setSpacing(6);
        row->addStretch(1);
        _icon->setFixedSize(18, 18);
        _icon->setScaledContents(true);
        // Presses must land on the button itself, not on the labels lying over it.
        for (QLabel *l : {_icon, _text})
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(_icon);
        row->addWidget(_text);
        row->addStretch(1);
        refresh();
    }
    // The style sheet's :checked rule colours the button but not the two labels, so their colours
    // are set here from the checked state. Nothing calls this when the state flips by itself; it
    // has to follow a check change or a theme change.
    void refresh()
    {
        const bool on = isChecked();
        _icon->setPixmap(AppIcons::pixmap(_iconName, QColor::fromRgba(on ? AppColors::onBrand : AppColors::muted), 18, 2.0));
        _text->setStyleSheet(QStringLiteral("background: transparent; font-weight: 600; color: %1;")
                                 .arg(QColor::fromRgba(on ? AppColors::onBrand : AppColors::body).name()));
    }

private:
    QString _iconName;
    QLabel *_icon;
    QLabel *_text;
};

// The cast is valid only because the buttons passed in are the two made as SegmentButton in the
// map's constructor. Any other QPushButton would be undefined behaviour.
void styleSegment(QPushButton *button, const char *, bool selected)
{
    button->setChecked(selected);
    static_cast<SegmentButton *>(button)->refresh();
}

} // namespace

// ---- the panel and the map ----

DeliveryCoverageMap::DeliveryCoverageMap(DeliveryCoverageCubit &cubit, TileProvider *tiles, QWidget *parent)
    : QWidget(parent)
    , _cubit(cubit)
    , _tiles(tiles)
{
    // The constructor builds the fixed parts only. The radius field and zone tiles appear in
    // _refreshPanel and the map in _refreshMap, once there is a coverage to show.
    setObjectName(QStringLiteral("coverage-map"));
    // _relayout casts the layout back to QBoxLayout and turns its direction, so the same two
    // children serve both the side by side and the stacked form.
    auto *root = new QBoxLayout(QBoxLayout::LeftToRight, this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(12);

    // The panel: the type card, the hint, and in the wide form the zone list.
    _panel = new QWidget;
    _panel->setObjectName(QStringLiteral("coverage-panel"));
    auto *panel = new QVBoxLayout(_panel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);

    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("coverage-type-card"));
    setThemedStyleSheet(card, [] {
        // Placeholders are filled by number, not by place in the text: %1 is the border and %2 the
        // background, although %2 stands first. The background is written as HexArgb because the
        // plain colour name would drop its alpha.
        return QStringLiteral("QFrame#coverage-type-card { background: %2;"
                              " border: 1px solid %1; border-radius: 20px; }")
            .arg(QColor::fromRgba(AppColors::border).name(), AppColors::withOpacity(AppColors::card, 245 / 255.0).name(QColor::HexArgb));
    });
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 14, 16, 16);
    cardColumn->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    _title = plainTextLabel(QString(), AppTextStyles::label);
    _title->setObjectName(QStringLiteral("coverage-type-title"));
    titleRow->addWidget(_title, 1);
    _counter = plainTextLabel(QString(), AppTextStyles::description, false);
    _counter->setObjectName(QStringLiteral("coverage-counter"));
    titleRow->addWidget(_counter, 0, Qt::AlignVCenter);
    cardColumn->addLayout(titleRow);

    auto *segments = new QWidget;
    segments->setObjectName(QStringLiteral("coverage-type-segments"));
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    const QString segmentStyle = QStringLiteral(
        "QPushButton { background: %3; border: 1px solid %1; }"
        "QPushButton:checked { background: %2; border-color: %2; }");
    // A button group is exclusive by default, so checking one segment unchecks the other. The
    // segments widget owns the group.
    auto *group = new QButtonGroup(segments);
    _radiusSegment = new SegmentButton(CoverageT::kRadiusSegment, ScheduleIcons::radar);
    _radiusSegment->setObjectName(QStringLiteral("coverage-type-radius"));
    _zoneSegment = new SegmentButton(CoverageT::kZoneSegment, ScheduleIcons::map);
    _zoneSegment->setObjectName(QStringLiteral("coverage-type-zone"));
    for (QPushButton *b : {_radiusSegment, _zoneSegment}) {
        group->addButton(b);
        segmentRow->addWidget(b, 1);
    }
    // The first segment stands on the right in the right-to-left page.
    const auto segmentColours = [segmentStyle] {
        return segmentStyle.arg(QColor::fromRgba(AppColors::border).name(), QColor::fromRgba(AppColors::brand).name(),
                                QColor::fromRgba(AppColors::card).name());
    };
    // This segment rounds its right corners and the other its left ones, so with no spacing
    // between them the pair reads as one rounded bar. The corners name physical sides and would
    // have to be swapped if the order of the segments changed.
    setThemedStyleSheet(_radiusSegment, [segmentColours] {
        return segmentColours() + QStringLiteral("QPushButton { border-top-right-radius: 12px; border-bottom-right-radius: 12px; }");
    });
    setThemedStyleSheet(_zoneSegment, [segmentColours] {
        return segmentColours() + QStringLiteral("QPushButton { border-top-left-radius: 12px; border-bottom-left-radius: 12px; }");
    });
    // clicked is sent for the owner's presses but not for setChecked. With toggled instead, the
    // setChecked calls of a panel refresh would come back here as new type changes.
    connect(_radiusSegment, &QPushButton::clicked, this, [this] { _cubit.setType(DeliveryCoverageType::radius); });
    connect(_zoneSegment, &QPushButton::clicked, this, [this] { _cubit.setType(DeliveryCoverageType::zone); });
    cardColumn->addWidget(segments);

    // Holds just the hint for now. _refreshPanel inserts the radius field at index 0, above it,
    // and the whole box is hidden in zone mode.
    _radiusBox = new QWidget;
    _radiusBox->setObjectName(QStringLiteral("coverage-radius-box"));
    auto *radiusColumn = new QVBoxLayout(_radiusBox);
    radiusColumn->setContentsMargins(0, 0, 0, 0);
    radiusColumn->setSpacing(4);
    auto *radiusHint = plainTextLabel(CoverageT::kRadiusHint, AppTextStyles::description);
    radiusHint->setObjectName(QStringLiteral("coverage-radius-hint"));
    radiusColumn->addWidget(radiusHint);
    cardColumn->addWidget(_radiusBox);
    panel->addWidget(card);

    _hint = new QFrame;
    _hint->setObjectName(QStringLiteral("coverage-map-hint"));
    setThemedStyleSheet(_hint, [] { return QStringLiteral("QFrame#coverage-map-hint { background: %1; border-radius: 16px; }").arg(AppColors::withOpacity(AppColors::card, 240 / 255.0).name(QColor::HexArgb)); });
    // Twice the corner radius high: a pill. A style sheet draws square corners whenever the
    // radius is more than half the height.
    _hint->setFixedHeight(kHintHeight);
    auto *hintShadow = new QGraphicsDropShadowEffect(_hint);
    hintShadow->setBlurRadius(6);
    hintShadow->setOffset(0, 1);
    hintShadow->setColor(AppColors::withOpacity(AppColors::dropShadow, 50 / 255.0));
    _hint->setGraphicsEffect(hintShadow);
    auto *hintRow = new QHBoxLayout(_hint);
    hintRow->setContentsMargins(12, 6, 12, 6);
    hintRow->setSpacing(6);
    hintRow->addWidget(coverageIcon(ScheduleIcons::touchApp, QColor::fromRgba(AppColors::brand), 18));
    hintRow->addWidget(plainTextLabel(CoverageT::kMapHint, AppTextStyles::body, false));
    // Each optional part brings its own gap, so a hidden one leaves none.
    _hintBox = new QWidget;
    auto *hintBox = new QVBoxLayout(_hintBox);
    // Room below the pill for its shadow, which a parent would cut at its edge; the zone
    // list's gap above is shorter by as much.
    hintBox->setContentsMargins(0, 12, 0, kHintShadowRoom);
    hintBox->addWidget(_hint, 0, Qt::AlignLeading);
    panel->addWidget(_hintBox);

    _zoneList = new QWidget;
    _zoneList->setObjectName(QStringLiteral("coverage-zone-list"));
    auto *listColumn = new QVBoxLayout(_zoneList);
    // The bottom margin of the hint box and this top margin add up to 20 whatever the shadow room
    // is: a room of 8 would give 8 + 12. That holds only while the panel's own spacing stays 0.
    listColumn->setContentsMargins(0, 20 - kHintShadowRoom, 0, 0);
    listColumn->setSpacing(12);
    _zonesHeading = plainTextLabel(CoverageT::kZonesHeading, AppTextStyles::title);
    _zonesHeading->setObjectName(QStringLiteral("coverage-zones-heading"));
    listColumn->addWidget(_zonesHeading);
    // The tiles get a widget and layout apart from the heading, so _refreshPanel can empty the
    // layout completely and leave the heading alone.
    auto *zoneTiles = new QWidget;
    _zoneListLayout = new QVBoxLayout(zoneTiles);
    _zoneListLayout->setContentsMargins(0, 0, 0, 0);
    _zoneListLayout->setSpacing(8);
    listColumn->addWidget(zoneTiles);
    panel->addWidget(_zoneList);
    panel->addStretch(1);

    _panelScroll = new FittedScrollArea(_panel);
    _panelScroll->setObjectName(QStringLiteral("coverage-panel-scroll"));
    _panelScroll->setFrameShape(QFrame::NoFrame);
    // Neither the viewport nor the panel fills its background, so the page's colour shows between
    // the cards.
    _panelScroll->viewport()->setAutoFillBackground(false);
    _panel->setAutoFillBackground(false);

    // The map area: the map, or the placeholder when no zone has a point.
    _mapArea = new QWidget;
    _mapArea->setObjectName(QStringLiteral("coverage-map-area"));
    auto *areaLayout = new QVBoxLayout(_mapArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    _mapStack = new QStackedWidget;
    areaLayout->addWidget(_mapStack);
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("coverage-empty-zones"));
    empty->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(empty, [] {
        return QStringLiteral("QWidget#coverage-empty-zones { background: %1; border-radius: 22px; }")
            .arg(QColor::fromRgba(AppColors::surface).name());
    });
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(velmora::iconLabel(QLatin1String(ScheduleIcons::locationOff), AppColors::muted, 64), 0, Qt::AlignHCenter);
    _emptyText = plainTextLabel(QString(), AppTextStyles::body);
    _emptyText->setObjectName(QStringLiteral("coverage-empty-text"));
    _emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(_emptyText);
    emptyColumn->addStretch(1);
    // Added first, which makes it page 0; _refreshMap selects it by that index. The map page joins
    // the stack later and is selected by pointer.
    _mapStack->addWidget(empty);

    root->addWidget(_panelScroll);
    root->addWidget(_mapArea, 1);
    // Settles the arrangement before the first resize event arrives. There is no coverage yet, so
    // a panel refresh started from here returns at once.
    _relayout();

    // The segments, the zone list and the map's edges are drawn in the theme's colours.
    connect(&ThemeNotifier::instance(), &ThemeNotifier::changed, this, [this] {
        // Icon pixmaps and tile styles have their colours fixed when they are made, so the panel
        // is refreshed to renew them. The map may not exist yet, because it is made only once some
        // zone has a point.
        _refreshPanel();
        if (_map) {
            _map->setBackground(QColor::fromRgba(AppColors::placeholder));
            _map->setCornerRadius(22, QColor::fromRgba(AppColors::surface));
        }
    });
}

QColor DeliveryCoverageMap::zoneColor(const DeliveryZone &zone)
{
    return QColor::fromRgba(deliveryZoneColor(zone.color));
}

// Runs for each cubit change that finds a coverage, including a mere change of the saving flag.
// The refreshes must therefore bear repetition: tiles are rebuilt, while the radius field and the
// map camera are left as they are.
void DeliveryCoverageMap::setCoverage(DeliveryCoverageRef coverage)
{
    _coverage = std::move(coverage);
    _refreshPanel();
    _refreshMap();
}

void DeliveryCoverageMap::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _relayout();
}

// Chooses between two forms by width. From kWideFrom on, the panel has a fixed width and the full
// height beside the map; below that it takes the full width above the map with a limited height.
// The size limits of the other form must be undone each time, since the scroll area keeps them.
void DeliveryCoverageMap::_relayout()
{
    auto *root = static_cast<QBoxLayout *>(layout());
    const bool wide = width() >= kWideFrom;
    if (wide) {
        // The panel first: on the right of the right-to-left page.
        root->setDirection(QBoxLayout::LeftToRight);
        _panelScroll->setFixedWidth(kPanelWidth);
        _panelScroll->setMaximumHeight(QWIDGETSIZE_MAX);
        _panelScroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    } else {
        root->setDirection(QBoxLayout::TopToBottom);
        // setFixedWidth sets both the minimum and the maximum width, so both have to be released
        // here. Otherwise the panel would stay at kPanelWidth in the narrow form.
        _panelScroll->setMinimumWidth(0);
        _panelScroll->setMaximumWidth(QWIDGETSIZE_MAX);
        // The panel may take up to 48 percent of the height: at 800 pixels that is 384, and its
        // contents scroll beyond that. The map keeps the rest.
        _panelScroll->setMaximumHeight(std::max(0, int(height() * 0.48)));
        _panelScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    }
    // The zone list exists only in the wide form, so the panel needs a refresh when the form
    // changes. Resizing within one form skips it and does not rebuild the tiles.
    if (wide != _wide) {
        _wide = wide;
        _refreshPanel();
    }
}

void DeliveryCoverageMap::_refreshPanel()
{
    // A resize or a theme change can arrive before the first setCoverage, when there is nothing to
    // show.
    if (!_coverage)
        return;
    const DeliveryCoverage &c = *_coverage;
    const bool zones = c.type == DeliveryCoverageType::zone;
    _title->setText(c.name ? CoverageT::kTypeCardTitleInCity + *c.name : CoverageT::kTypeCardTitle);
    const int enabled = c.enabledZoneCount();
    // In zone mode the minimum stands beside the count. With 3 enabled zones and a minimum of 1,
    // the text is "3", kCounterMinimum, "1", kCounterEnabled; in radius mode it is "3" and
    // kCounterEnabled.
    _counter->setText(zones ? QString::number(enabled) + CoverageT::kCounterMinimum + QString::number(c.minEnabledZones)
                                  + CoverageT::kCounterEnabled
                            : QString::number(enabled) + CoverageT::kCounterEnabled);
    styleSegment(_radiusSegment, ScheduleIcons::radar, !zones);
    styleSegment(_zoneSegment, ScheduleIcons::map, zones);

    // The radius field is made when it appears and keeps what the owner types after that.
    _radiusBox->setVisible(!zones);
    if (!zones && !_radiusField) {
        _radiusField = new AppTextField(CoverageT::kRadiusLabel);
        _radiusField->setObjectName(QStringLiteral("coverage-radius"));
        QLineEdit *edit = _radiusField->lineEdit();
        edit->setObjectName(QStringLiteral("coverage-radius-edit"));
        edit->setValidator(new EnglishDigitInputFormatter(edit));
        // Digits run left to right even in a right-to-left page. AlignAbsolute keeps Qt from
        // mirroring the left alignment.
        edit->setLayoutDirection(Qt::LeftToRight);
        edit->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        _radiusField->setText(c.radius ? QString::number(*c.radius) : QString());
        // Connected after the starting value is set, so filling the field does not count as an
        // edit and reach the cubit.
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) {
            const QString value = toLatinDigits(text).trimmed();
            qint64 number = 0;
            // An empty or unreadable text clears the radius instead of keeping the last good
            // number, so the cubit never holds a value that differs from what the field shows.
            _cubit.setRadius(!value.isEmpty() && parseInteger(value, &number) ? std::optional<qint64>(number) : std::nullopt);
        });
        static_cast<QVBoxLayout *>(_radiusBox->layout())->insertWidget(0, _radiusField);
    } else if (zones && _radiusField) {
        // Deletion waits for the event loop, so the field is hidden and taken out of the box
        // first. The member is not reset here; the test above relies on it reading as null once
        // the field is gone.
        _radiusField->hide();
        _radiusField->setParent(nullptr);
        _radiusField->deleteLater();
    }

    // The hint belongs to zone mode in both forms, while the list also needs the wide form. In the
    // narrow form zones are opened from the map alone.
    _hintBox->setVisible(zones);
    const bool list = zones && _wide;
    _zoneList->setVisible(list);
    // The tiles are made anew on each refresh. takeAt hands over the layout item but does not
    // delete its widget, so the two are disposed of separately. deleteLater keeps a tile alive
    // until control is back in the event loop, in case this runs during that tile's own press.
    while (QLayoutItem *item = _zoneListLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    if (!list)
        return;
    for (const DeliveryZone &zone : c.zones) {
        // The press handler keeps the id, not the zone, because the coverage may have been
        // replaced by the time of the press. _openZone looks the zone up again.
        const qint64 id = zone.id;
        auto *tile = new PressFrame([this, id] { _openZone(id); });
        tile->setObjectName(QStringLiteral("coverage-zone-%1").arg(id));
        // The first arg call fills %1 with the id and the second fills %2 and %3, so zone 7 gets
        // the selector QFrame#coverage-zone-7. Naming the tile matters because QLabel is a QFrame
        // too: a bare QFrame rule would draw the border around the labels inside.
        tile->setStyleSheet(QStringLiteral("QFrame#coverage-zone-%1 { background: %3; border: 1px solid %2; border-radius: 14px; }")
                                .arg(id)
                                .arg(QColor::fromRgba(AppColors::border).name(), QColor::fromRgba(AppColors::card).name()));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        row->addWidget(coverageIcon(ScheduleIcons::locationOn, zone.enabled ? QColor::fromRgba(AppColors::brand) : QColor::fromRgba(AppColors::muted), 22));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = plainTextLabel(zone.name, AppTextStyles::label);
        name->setObjectName(QStringLiteral("coverage-zone-%1-name").arg(id));
        texts->addWidget(name);
        auto *subtitle = plainTextLabel(feeText(zone, CoverageT::kNoFee), AppTextStyles::description);
        subtitle->setObjectName(QStringLiteral("coverage-zone-%1-subtitle").arg(id));
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        row->addWidget(coverageIcon(ScheduleIcons::tune, QColor::fromRgba(AppColors::description), 20));
        _zoneListLayout->addWidget(tile);
        tile->show();
    }
}

void DeliveryCoverageMap::_refreshMap()
{
    if (!_coverage)
        return;
    const DeliveryCoverage &c = *_coverage;
    // Collects the points of disabled zones as well, and in radius mode too. The list decides
    // between map and placeholder, and gives the area for the first fit.
    QList<LatLng> points;
    for (const DeliveryZone &zone : c.zones)
        for (const DeliveryZonePoint &p : zone.polygon)
            points.append({p.lat, p.lng});
    // Zones without any point count as no zones. A map made earlier is only covered by the
    // placeholder and returns later with its camera untouched.
    if (points.isEmpty()) {
        _emptyText->setText(c.name ? CoverageT::kNoZonesPrefix + *c.name + CoverageT::kNoZonesSuffix : CoverageT::kNoCity);
        _mapStack->setCurrentIndex(0);
        return;
    }
    // Made when the first points arrive and then kept, so its camera and connections last through
    // later refreshes.
    if (!_map) {
        _map = new SlippyMapWidget(_tiles);
        _map->setBackground(QColor::fromRgba(AppColors::placeholder));
        _map->setCornerRadius(22, QColor::fromRgba(AppColors::surface));
        _mapStack->addWidget(_map);
        connect(_map, &SlippyMapWidget::hoverChanged, this, &DeliveryCoverageMap::_hover);
        connect(_map, &SlippyMapWidget::tapped, this, &DeliveryCoverageMap::_tap);
        _tooltip = new QLabel;
        _tooltip->setObjectName(QStringLiteral("coverage-fee-tooltip"));
        _tooltip->setTextFormat(Qt::PlainText);
        _tooltip->setAlignment(Qt::AlignCenter);
        _tooltip->setWordWrap(true);
        _tooltip->setFixedSize(190, 48);
        setThemedStyleSheet(_tooltip, [] { return QStringLiteral("QLabel#coverage-fee-tooltip { background: %1; color: %2;"
                                               " border-radius: 8px; padding: 4px 8px; font-weight: 600; }")
                                                   .arg(AppColors::withOpacity(AppColors::inverseSurface, 235 / 255.0).name(QColor::HexArgb),
                                                        QColor::fromRgba(AppColors::onInverseSurface).name()); });
        auto *shadow = new QGraphicsDropShadowEffect(_tooltip);
        shadow->setBlurRadius(8);
        shadow->setOffset(0, 2);
        shadow->setColor(AppColors::withOpacity(AppColors::dropShadow, 90 / 255.0));
        _tooltip->setGraphicsEffect(shadow);
        // A marker needs a coordinate from the start, and the first point is merely a stand-by
        // until _hover moves it. The list cannot be empty here because of the return above.
        _map->addMarker(_tooltip, points.first(), Qt::AlignTop | Qt::AlignHCenter, QPoint(0, 10));
        _tooltip->hide();
    }
    _mapStack->setCurrentWidget(_map);
    if (!_fitted) {
        // Once, when the map is made; afterwards the camera stays where the owner left it.
        _fitted = true;
        if (const auto bounds = LatLngBounds::around(points))
            _map->fitBounds(*bounds, kFitPadding);
    }
    QList<MapPolygon> polygons;
    for (const DeliveryZone &zone : c.zones) {
        // Fewer than three points enclose no area, so the zone is not drawn. Its points were still
        // counted above: a single zone with two points shows the map, but no shape on it.
        if (zone.polygon.size() < 3)
            continue;
        MapPolygon p;
        // The id comes back in a map hit, and _hover and _tap use it to find the zone.
        p.id = zone.id;
        for (const DeliveryZonePoint &pt : zone.polygon)
            p.points.append({pt.lat, pt.lng});
        const QColor colour = zoneColor(zone);
        p.outline = colour;
        p.outlineWidth = zone.enabled ? 3.0 : 1.5;
        p.fill = colour;
        // Set after the colour is copied, since the copy would overwrite the alpha. Only the fill
        // becomes see-through: 0.38 is about 97 of 255 and 0.09 about 23, so a disabled zone keeps
        // its colour but looks faint.
        p.fill.setAlphaF(zone.enabled ? 0.38f : 0.09f);
        p.label = zone.name;
        polygons.append(p);
    }
    _map->setPolygons(polygons);
    const bool zones = c.type == DeliveryCoverageType::zone;
    _map->setMapCursor(zones ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The zones stay drawn in radius mode but no longer answer the pointer. A tooltip left over
    // from zone mode would hang there, so an empty hit is passed to hide it.
    if (!zones)
        _hover(std::nullopt);
}

// Shows the fee of the zone under the pointer. When a hit carries several ids the first one
// decides, as in _tap, so the tooltip describes the zone that a press would open. No hit, radius
// mode and an id that is no longer in the coverage all hide the tooltip.
void DeliveryCoverageMap::_hover(const std::optional<MapHit> &hit)
{
    const DeliveryZone *zone = nullptr;
    if (hit && _coverage && _coverage->type == DeliveryCoverageType::zone && !hit->ids.isEmpty())
        zone = _coverage->zone(hit->ids.first());
    if (!zone || !_tooltip) {
        _hovered.reset();
        if (_tooltip)
            _tooltip->hide();
        return;
    }
    _hovered = zone->id;
    _tooltip->setText(feeText(*zone, CoverageT::kTooltipNoFee));
    // Moved before it is shown, so it does not flash at its previous place.
    _map->moveMarker(_tooltip, hit->coordinate);
    _tooltip->show();
    _tooltip->raise();
}

void DeliveryCoverageMap::_tap(const MapHit &hit)
{
    if (!_coverage || _coverage->type != DeliveryCoverageType::zone || hit.ids.isEmpty())
        return;
    _openZone(hit.ids.first());
}

void DeliveryCoverageMap::_openZone(qint64 id)
{
    // The zone as the holder has it now, edits included.
    const DeliveryCoverageRef current = _cubit.state().coverage;
    // An id that the current coverage no longer holds opens nothing.
    const DeliveryZone *zone = current ? current->zone(id) : nullptr;
    if (zone)
        ZoneSettingsSheet::open(this, _cubit, *zone);
}

// ---- the page ----

DeliveryCoverageScreen::DeliveryCoverageScreen(std::unique_ptr<DeliveryCoverageCubit> cubit, TileProvider *tiles, QWidget *parent)
    : QWidget(parent)
    , _cubit(std::move(cubit))
{
    setObjectName(QStringLiteral("delivery-coverage-screen"));
    // A QWidget subclass does not paint the background of its style sheet without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(this, [] {
        return QStringLiteral("QWidget#delivery-coverage-screen { background: %1; }").arg(QColor::fromRgba(AppColors::surface).name());
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *bar = new SettingsPageBar(CoverageT::kTitle, QStringLiteral("delivery-coverage"));
    connect(bar, &SettingsPageBar::backPressed, this, [this] {
        // The page is passed as a parameter, not captured. A coroutine keeps its parameters in its
        // own frame, while captures live in the lambda object, which is gone once this statement
        // ends. The QPointer turns null if the page is destroyed first.
        fireAndForget([](QPointer<DeliveryCoverageScreen> s) -> QCoro::Task<void> {
            if (s)
                co_await s->requestLeave();
        }(this), QStringLiteral("coverage.back"));
    });
    outer->addWidget(bar);

    // The order of the pages is fixed: 0 loading, 1 failure, 2 map. _render selects them by these
    // numbers.
    _stack = new QStackedWidget;
    _stack->addWidget(new MyLoading);
    _retryHolder = new QWidget;
    _retryHolder->setObjectName(QStringLiteral("delivery-coverage-failed"));
    new QVBoxLayout(_retryHolder);
    _stack->addWidget(_retryHolder);
    _coverageMap = new DeliveryCoverageMap(*_cubit, tiles);
    _stack->addWidget(_coverageMap);
    outer->addWidget(_stack, 1);

    _saveButton = new IconProgressButton(CoverageT::kSave, QLatin1String(ScheduleIcons::save));
    _saveButton->setObjectName(QStringLiteral("delivery-coverage-save"));
    connect(_saveButton, &QPushButton::clicked, this, [this] { fireAndForget(_save(), QStringLiteral("coverage.save")); });
    outer->addWidget(bottomButtonBar(_saveButton, QStringLiteral("delivery-coverage-bottom-bar")));

    connect(_cubit.get(), &CubitBase::changed, this, &DeliveryCoverageScreen::_render);
    _render();
    // Started last, so the state changes of the load find _render connected and all the widgets it
    // touches in place.
    fireAndForget(_cubit->load(), QStringLiteral("coverage.load"));
}

DeliveryCoverageScreen *DeliveryCoverageScreen::forStore(qint64 storeId, QWidget *parent)
{
    // The parent owns the page; without one the caller has to delete it.
    return new DeliveryCoverageScreen(sl.create<DeliveryCoverageCubit>(storeId), nullptr, parent);
}

DeliveryCoverageScreen::~DeliveryCoverageScreen()
{
    // Cut off before closing, so that a last change signal cannot run _render on a page that is
    // being destroyed.
    _cubit->disconnect(this);
    _cubit->close();
}

void DeliveryCoverageScreen::_render()
{
    const DeliveryCoverageState state = _cubit->state();
    // A coverage that is present wins over loading and error, so the map stays in view during a
    // reload or after a failed save. The other two pages appear only while there is nothing to
    // show.
    if (!state.coverage && state.loading) {
        _stack->setCurrentIndex(0);
    } else if (!state.coverage) {
        // The retry widget is replaced only for a new message, so repeated changes do not swap the
        // button under the owner's finger. The count covers the first failure, when the stored
        // error may already equal the new one.
        if (_retryError != state.error || _retryHolder->layout()->count() == 0) {
            _retryError = state.error;
            while (QLayoutItem *item = _retryHolder->layout()->takeAt(0)) {
                if (QWidget *w = item->widget())
                    w->deleteLater();
                delete item;
            }
            RetryWidgetOptions options;
            options.message = state.error.value_or(QString());
            options.onRetry = [this] { fireAndForget(_cubit->load(), QStringLiteral("coverage.retry")); };
            _retryHolder->layout()->addWidget(new MyRetryWidget(options));
        }
        _stack->setCurrentIndex(1);
    } else {
        _stack->setCurrentIndex(2);
        _coverageMap->setCoverage(state.coverage);
    }
    _saveButton->setBusy(state.saving);
    // Disabled until a coverage exists, and again while a save runs, so a second press cannot
    // start another save.
    _saveButton->setEnabled(!state.saving && state.coverage);
}

QCoro::Task<void> DeliveryCoverageScreen::_save()
{
    QPointer<DeliveryCoverageScreen> self(this);
    const EmptyResult result = co_await _cubit->save();
    // The page may be destroyed while the save is awaited. From then on its members must not be
    // touched, and self is a local that can still be asked.
    if (!self)
        co_return;
    // A failure leaves the page open with _leaving unset, so the owner can try again and is still
    // asked before discarding edits.
    if (!result.isSuccess) {
        MySnackBar(this).show(messageOr(result.message, CoverageT::kSaveFailed));
        co_return;
    }
    MySnackBar(this).show(CoverageT::kSaved);
    // Set before the signal, so that hasUnsavedChanges answers no and the closing page asks
    // nothing. The zero timer sends closeRequested after this coroutine has returned, so a
    // receiver may delete the page; if the page is gone earlier, the timer does nothing.
    _leaving = true;
    QTimer::singleShot(0, this, &DeliveryCoverageScreen::closeRequested);
}

bool DeliveryCoverageScreen::hasUnsavedChanges() const
{
    // A running save counts as unsaved even when nothing is dirty, because its outcome is still
    // open.
    const DeliveryCoverageState &state = _cubit->state();
    return !_leaving && (state.isDirty || state.saving);
}

// While a save runs nothing leaves: the page goes by itself once it is saved.
QCoro::Task<bool> DeliveryCoverageScreen::confirmDiscardChanges()
{
    QPointer<DeliveryCoverageScreen> self(this);
    if (!hasUnsavedChanges())
        co_return true;
    if (_cubit->state().saving)
        co_return false;
    ConfirmDialogOptions options;
    // A press outside the dialog does not close it; the owner has to pick one of the answers.
    options.barrierDismissible = false;
    options.confirmText = CoverageT::kLeaveConfirm;
    options.cancelText = CoverageT::kLeaveCancel;
    const bool leave = co_await ConfirmDialog::show(this, CoverageT::kLeaveMessage, CoverageT::kLeaveTitle, options);
    // If the page was destroyed while the dialog was open the answer is no, and the cubit is not
    // touched.
    if (!self || !leave)
        co_return false;
    // Reached only after the owner agreed to lose the edits. The early return for a page without
    // changes does not pass here.
    _cubit->allowDiscard();
    co_return true;
}

QCoro::Task<bool> DeliveryCoverageScreen::requestLeave()
{
    QPointer<DeliveryCoverageScreen> self(this);
    // Once leaving has begun, a further request is granted without sending closeRequested a second
    // time.
    if (_leaving)
        co_return true;
    const bool leave = co_await confirmDiscardChanges();
    if (!leave || !self)
        co_return false;
    _leaving = true;
    // Deferred as in _save, so the caller awaiting this result gets it before the page is closed.
    QTimer::singleShot(0, this, &DeliveryCoverageScreen::closeRequested);
    co_return true;
}

void DeliveryCoverageScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        fireAndForget([](QPointer<DeliveryCoverageScreen> s) -> QCoro::Task<void> {
            if (s)
                co_await s->requestLeave();
        }(this), QStringLiteral("coverage.back"));
        // The event stays accepted and is not passed to the base class, so a parent widget does
        // not react to the same key press as well.
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace velmora

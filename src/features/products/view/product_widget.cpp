/*
 * Builds and refreshes one row of the product list, in a wide desktop form or a compact phone
 * form, along with the painted parts it is made of. A row is built around an empty product;
 * setProduct then fills it, and can be called again to show another state or another product. Taps
 * go out through the Actions callbacks with the product stored last, and the row does not change
 * that product itself. A status tap passes from the switch, through a sheet when the product is to
 * be disabled, to the callback, and the display follows when setProduct brings the new state. Much
 * of the row is painted by hand to keep scrolling cheap.
 */
#include "features/products/view/product_widget.h"

#include "core/async/fire_and_forget.h"
#include "core/utils/money.h"
#include "features/products/view/texts.h"
#include "features/products/view/view_support.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/focus_marks.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/painted_box.h"
#include "ui/widgets/static_text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QTextLine>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {
namespace ProductsT = products_view_texts;

// Splits minutes into hours and minutes, each padded to two digits: 545 gives 545 / 60 = 9 and 545
// % 60 = 5, so "09:05". Hours do not wrap at a day's end, so 1440 reads "24:00". Negative values
// are not handled.
QString formatProductTime(qint64 minutes)
{
    return QStringLiteral("%1:%2")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// Joins the days, a dash and the time spans. When one part is empty the other stands alone without
// the dash, and when both are empty the result is an empty text, which setProduct replaces with
// the always-active wording.
QString buildProductScheduleLabel(const Product &product)
{
    QStringList days;
    // A value that matches no week day is left out. The rest keep the order in which the product
    // lists them; nothing is sorted or merged here.
    for (qint64 value : product.days)
        if (const auto day = weekDayFromValue(value))
            days << weekDayLabel(*day);
    QStringList times;
    // Each entry is dereferenced directly, so the list must not hold a null pointer. A span from
    // 540 to 600 becomes "09:00", the separator and "10:00".
    for (const ActivityTimePtr &time : product.times)
        times << formatProductTime(time->start) + ProductsT::kTimeSeparator + formatProductTime(time->end);
    const QString daysText = days.join(ProductsT::kListSeparator);
    const QString timesText = times.join(ProductsT::kListSeparator);
    if (daysText.isEmpty())
        return timesText;
    if (!timesText.isEmpty())
        return daysText + QStringLiteral(" - ") + timesText;
    return daysText;
}

// The currency word is part of the text, so the label that shows the price measures and cuts
// number and word as one.
QString productPriceText(qint64 price)
{
    return formatGrouped(price, DigitSet::latin) + QStringLiteral(" تومان");
}

// ---------------------------------------------------------------------------------------

ProductSwitch::ProductSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    // A checkable button flips its own state on a click before it emits clicked with the new
    // value. ProductAvailabilitySwitch reads that value as the wish and then puts the old state
    // back.
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void ProductSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The track is inset from the widget, which leaves a margin for the focus ring drawn around it
    // below. At 44 by 26 it is 42 wide and 20 high, with round ends of radius 10.
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    if (!isEnabled())
        p.setOpacity(0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? QColor::fromRgba(AppColors::brand) : QColor::fromRgba(AppColors::outline));
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob is as high as the track: 26 - 6 = 20. In a switch 44 wide it stands at 3 on the
    // left or at 44 - 20 - 3 = 21 on the right.
    const qreal d = height() - 6;
    // On means the far end in reading direction. The knob is at the left when checked in a
    // right-to-left layout or unchecked in a left-to-right one, and a single comparison covers
    // both cases.
    const bool atLeft = isChecked() == (layoutDirection() == Qt::RightToLeft);
    const qreal x = atLeft ? 3 : width() - d - 3;
    p.setBrush(QColor::fromRgba(AppColors::onBrand));
    p.drawEllipse(QRectF(x, 3, d, d));
    if (showsFocusMark(this)) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor::fromRgba(AppColors::brand), 1.5));
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), track.height() / 2 + 1, track.height() / 2 + 1);
    }
}

// ---------------------------------------------------------------------------------------

namespace {

// The logo scaled to fit, inset by 0.17 of the side on every side.
QPixmap placeholderLogo(int size, qreal ratio)
{
    // The pixmap is made in device pixels and then told its ratio, so the painter below works in
    // logical units: size 52 at ratio 2 gives 104 by 104 pixels, and an inset of 52 * 0.17 = 8.84
    // logical pixels.
    QPixmap out(QSize(size, size) * ratio);
    out.setDevicePixelRatio(ratio);
    // A new pixmap holds undefined content, so the part around the logo has to be cleared before
    // painting.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap logo(QStringLiteral(":/assets/icons/logo_placeholder.png"));
    const qreal inset = size * 0.17;
    p.drawPixmap(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), logo, QRectF(logo.rect()));
    return out;
}

// A one-pixel line in the theme's divider colour, filled by hand rather than by a style sheet.
class DividerLine final : public QFrame {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(AppColors::divider));
    }
};

QFrame *divider()
{
    auto *line = new DividerLine;
    line->setFixedSize(1, 38);
    line->setObjectName(QStringLiteral("product-row-divider"));
    return line;
}

// Font and palette rather than a style sheet of its own: list rows are painted on every
// scroll step, and a label with its own sheet costs several times as much to draw.
QLabel *styled(QLabel *label, int px, int weight, QRgb colour)
{
    // Changes copies of the label's font and palette and sets them back, which leaves the other
    // font and colour settings as they were. WindowText is the role a label draws its text with.
    // The same label is returned so that calls can be chained.
    QFont f = label->font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    label->setFont(f);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgba(colour));
    label->setPalette(pal);
    return label;
}

QLabel *oneLine(const QString &text, int px, int weight, QRgb colour)
{
    auto *label = new StaticTextLabel(text);
    // The text is shown literally; without this a label may take text that looks like markup for
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(products_view::startAlignment());
    label->setMinimumWidth(10);
    // With the width ignored, a long text makes no claim on the layout and cannot push the row
    // wider. The minimum of 10 keeps the label from vanishing.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return styled(label, px, weight, colour);
}

// A rounded box painted by hand: list rows are painted on every scroll step, and a style
// sheet's rounded border costs several times as much to draw.
class RoundedBox final : public QFrame {
public:
    RoundedBox(QRgb fill, QRgb border, qreal radius)
        : _fill(fill)
        , _border(border)
        , _radius(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        paintRoundedBox(p, rect(), int(_radius), QColor::fromRgba(_fill), QColor::fromRgba(_border));
    }

private:
    QRgb _fill;
    QRgb _border;
    qreal _radius;
};

// Cuts a label's text with an ellipsis to its width; the full text stays its tooltip.
class ProductElidedLabel final : public StaticTextLabel {
public:
    explicit ProductElidedLabel(QWidget *parent = nullptr)
        : StaticTextLabel(QString(), parent)
    {
        setTextFormat(Qt::PlainText);
        setAlignment(products_view::startAlignment());
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setMinimumWidth(10);
    }
    // The way to set this label's text. A plain setText would last only until the next resize,
    // when the text is built again from _full.
    void setFullText(const QString &text)
    {
        _full = text;
        setPlainToolTip(this, text);
        _elide();
    }
    [[nodiscard]] QString fullText() const { return _full; }
    // As wide as the whole text, so that a layout with room shows it uncut: the text shown may
    // be a cut one.
    [[nodiscard]] QSize sizeHint() const override
    {
        // Only the height comes from the text on show. If the width did too, a cut text would ask
        // for less room and the label could not grow back to its full length.
        const QSize shown = StaticTextLabel::sizeHint();
        // Rounded up, since a text 83.2 wide in a label of 83 would already be cut.
        const int whole = int(std::ceil(drawnWidth(_full)));
        const QMargins m = contentsMargins();
        return {whole + m.left() + m.right() + 2 * margin(), shown.height()};
    }

protected:
    // Each new width starts again from the full text, so letters cut in a narrow row return when
    // it widens.
    void resizeEvent(QResizeEvent *event) override
    {
        StaticTextLabel::resizeEvent(event);
        _elide();
    }

private:
    void _elide()
    {
        // Measured as it is drawn (one shaped line), which may run a pixel wider than the
        // font's whole-pixel metrics say.
        const int room = qMax(10, contentsRect().width() - 2 * margin());
        QString shown = fontMetrics().elidedText(_full, Qt::ElideRight, room);
        // The first cut is made at the whole room. If it still draws too wide, the limit drops by
        // one pixel at a time until it fits: with a room of 100 and a drawn width of 101, the next
        // try asks for 99. The loop ends at zero even if nothing fits.
        for (int cut = room - 1; cut > 0 && drawnWidth(shown) > room; --cut)
            shown = fontMetrics().elidedText(_full, Qt::ElideRight, cut);
        QLabel::setText(shown);
    }
    [[nodiscard]] qreal drawnWidth(const QString &text) const
    {
        // The line refers to data inside the layout, so the shared pointer has to stay alive until
        // the width has been read. A layout without a line counts as width 0.
        const std::shared_ptr<const QTextLayout> layout = sharedLineLayout(text, font(), layoutDirection());
        const QTextLine line = layout->lineAt(0);
        return line.isValid() ? line.naturalTextWidth() : 0;
    }
    QString _full;
};

// The row's details button, painted by hand: a tool button with a style sheet of its own
// costs several times as much to draw on every scroll step.
class DetailsButton final : public QToolButton {
public:
    DetailsButton() { setAttribute(Qt::WA_Hover); }

protected:
    // The fill in paintEvent depends on underMouse, so entering and leaving each ask for a
    // repaint.
    void enterEvent(QEnterEvent *event) override
    {
        QToolButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent *event) override
    {
        QToolButton::leaveEvent(event);
        update();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(underMouse() ? AppColors::mutedFill : AppColors::surface));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        const QSize size = iconSize();
        // Centres the icon by its own size: 20 in a button of 42 starts at (42 - 20) / 2 = 11.
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
        icon().paint(&p, target, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        if (showsFocusMark(this)) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor::fromRgba(AppColors::brand), 1.5));
            // The ring is drawn one pixel inside the edge, with a radius one smaller than the
            // fill's, so that it follows the corner and is not clipped by the widget.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
        }
    }
};

// Rows keep these labels as plain QLabel pointers and cast them back in setProduct, so a label
// that is filled there through setFullText has to be made here.
ProductElidedLabel *elided(int px, int weight, QRgb colour)
{
    auto *label = new ProductElidedLabel;
    styled(label, px, weight, colour);
    return label;
}

// Stacks a small title over a value in a box of fixed width, so the same fact stands at the same
// place in every row. The box takes ownership of the value through its layout.
QWidget *fact(const QString &title, QLabel *value, int width)
{
    auto *box = new QWidget;
    box->setFixedWidth(width);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(oneLine(title, 11, 400, AppColors::description));
    column->addWidget(value);
    return box;
}

} // namespace

ProductThumbnail::ProductThumbnail(const Product &product, int size, QWidget *parent)
    : QFrame(parent)
    , _size(size)
{
    setObjectName(QStringLiteral("product-thumbnail"));
    setFixedSize(size, size);
    const qreal ratio = devicePixelRatioF();
    // The 3 pixel margins on both sides take 6 off the side, so a thumbnail of 58 holds a picture
    // of 52. The logo, the decode size and the marker below use the same figure and have to follow
    // if the margins change.
    const QPixmap logo = placeholderLogo(size - 6, ratio);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    _image = new NetworkImage(logo, logo);
    _image->setCover(true);
    _image->setCornerRadius(11);
    _image->setDecodeSize(QSize(size - 6, size - 6));
    layout->addWidget(_image);
    // A marker over the placeholder while no picture shows, found by its name in tests.
    _placeholder = new QLabel(_image);
    _placeholder->setObjectName(QStringLiteral("product-placeholder-logo"));
    _placeholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    _placeholder->resize(size - 6, size - 6);
    connect(_image, &NetworkImage::phaseChanged, this,
            [this](NetworkImage::Phase phase) { _placeholder->setVisible(phase != NetworkImage::Phase::loaded); });
    setProduct(product);
}

void ProductThumbnail::paintEvent(QPaintEvent *)
{
    // Painted by hand: thumbnails are drawn on every scroll step of the list.
    QPainter p(this);
    paintRoundedBox(p, rect(), 14, QColor::fromRgba(AppColors::surface), QColor::fromRgba(AppColors::border));
}

void ProductThumbnail::setProduct(const Product &product)
{
    // Trimming only decides whether there is an address at all; a text of blanks counts as no
    // picture. The address itself is passed on as it came.
    _image->setUrl(product.image.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(product.image));
    // The phase is also read directly, so the marker is right even when the new address causes no
    // phase change and so no signal.
    _placeholder->setVisible(_image->phase() != NetworkImage::Phase::loaded);
}

// ---------------------------------------------------------------------------------------

ProductAvailabilitySwitch::ProductAvailabilitySwitch(QWidget *parent)
    : QWidget(parent)
{
    // Page 0 holds the switch and page 1 the spinner, and set picks between them by number. Both
    // boxes have the same fixed size, so the row does not shift when a change starts or ends.
    _stack = new QStackedWidget;
    _switch = new ProductSwitch;
    _switch->setObjectName(QStringLiteral("product-status-switch"));
    auto *spinnerBox = new QWidget;
    spinnerBox->setFixedSize(48, 32);
    auto *spinnerLayout = new QHBoxLayout(spinnerBox);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    _spinner = new CircularProgress(18, 2.5, QColor::fromRgba(AppColors::brand));
    _spinner->setObjectName(QStringLiteral("product-status-loading"));
    spinnerLayout->addWidget(_spinner, 0, Qt::AlignCenter);
    auto *switchBox = new QWidget;
    switchBox->setFixedSize(48, 32);
    auto *switchLayout = new QHBoxLayout(switchBox);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->addWidget(_switch, 0, Qt::AlignCenter);
    _switch->setFixedSize(44, 26);
    _stack->addWidget(switchBox);
    _stack->addWidget(spinnerBox);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_stack);
    setFixedSize(48, 32);
    // Putting the state back with setChecked emits toggled but not clicked, so this handler does
    // not call itself.
    connect(_switch, &QAbstractButton::clicked, this, [this](bool checked) {
        // The switch shows the product, not the click: the holder's change moves it.
        _switch->setChecked(_isActive);
        // The value is what the click asked for. Switching on needs no question and is reported at
        // once; switching off first opens the sheet, which asks for how long.
        if (checked) {
            if (_onStatusAction)
                _onStatusAction(ProductStatusAction::activate);
            return;
        }
        fireAndForget(showProductDisableSheet(this, _onStatusAction), QStringLiteral("products.disable-sheet"));
    });
}

// Keeps the state that the click handler falls back to, so it has to be called whenever the
// product changes. While a change is pending the switch is hidden behind the spinner and takes no
// further clicks.
void ProductAvailabilitySwitch::set(bool isActive, bool pending)
{
    _isActive = isActive;
    _switch->setChecked(isActive);
    _stack->setCurrentIndex(pending ? 1 : 0);
    _spinner->setVisible(pending);
    _switch->setVisible(!pending);
}

namespace {

// The name is used both as the object name and as the id in the style sheet selector, so it must
// be a plain identifier without spaces. It also confines the border and the hover fill to the
// tile, away from the labels inside.
QWidget *disableOption(const QString &icon, const QString &title, const QString &hint, const QString &name,
                       std::function<void()> action)
{
    auto *tile = new PressFrame(std::move(action));
    tile->setObjectName(name);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(tile, [name] {
        return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }"
                              "QFrame#%1:hover { background: %4; }")
            .arg(name, QColor::fromRgba(AppColors::card).name(), QColor::fromRgba(AppColors::border).name(),
                 AppColors::withOpacity(AppColors::brand, 0.05).name(QColor::HexArgb));
    });
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto *iconBox = iconLabel(icon, QColor::fromRgba(AppColors::brand), 22);
    row->addWidget(iconBox, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(products_view::textLabel(title, 14, 600, AppColors::textPrimary, true));
    texts->addWidget(products_view::textLabel(hint, 12, 400, AppColors::description, true));
    row->addLayout(texts, 1);
    return tile;
}

} // namespace

// Asks how long the product should stay off and waits for the answer. Each tile closes the surface
// with its own number, and the handler is called after the surface has given its result. If no
// surface opens, no choice comes back or no handler was given, nothing is reported.
QCoro::Task<void> showProductDisableSheet(QWidget *context, StatusActionHandler onStatusAction)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("product-disable-sheet"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 4, 16, 20);
    column->setSpacing(10);
    auto *title = products_view::textLabel(ProductsT::kDisableTitle, 15, 700, AppColors::textPrimary, true);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(6);
    // The tiles' callbacks hold this guarded pointer rather than a raw one; it turns null when the
    // content is deleted.
    QPointer<QWidget> guard(content);
    column->addWidget(disableOption(QStringLiteral("today"), ProductsT::kUntilToday, ProductsT::kUntilTodayHint,
                                    QStringLiteral("disable-until-today"),
                                    [guard] { ModalSurface::closeWith(guard, 1); }));
    column->addWidget(disableOption(QStringLiteral("block"), ProductsT::kUntilFurther, ProductsT::kUntilFurtherHint,
                                    QStringLiteral("disable-until-further"),
                                    [guard] { ModalSurface::closeWith(guard, 2); }));
    ModalOptions options;
    options.form = ModalForm::bottomSheet;
    options.sheetMaxWidth = 600;
    options.objectName = QStringLiteral("product-disable-surface");
    ModalSurface *surface = ModalSurface::open(context, content, options);
    if (!surface)
        co_return;
    const QVariant result = co_await surface->result();
    if (!onStatusAction || !result.isValid())
        co_return;
    // 1 stands for the first tile and any other valid number for the second, which sends 2. A
    // third tile would need its own number and its own branch here, or it would count as a lasting
    // deactivation.
    onStatusAction(result.toInt() == 1 ? ProductStatusAction::deactivateToday : ProductStatusAction::deactivateAlways);
}

// ---------------------------------------------------------------------------------------

ProductWidget::ProductWidget(bool isDesktop, Actions actions, QWidget *parent)
    : QFrame(parent)
    , _isDesktop(isDesktop)
    , _actions(std::move(actions))
{
    setAttribute(Qt::WA_StyledBackground);
    setCursor(Qt::PointingHandCursor);
    // The frame is the card; the space under it is the gap to the next row.
    auto *outer = new QVBoxLayout(this);
    // The bottom margin is part of the row's own height, so the gap belongs to the row and a tap
    // there reaches it as well.
    outer->setContentsMargins(0, 0, 0, kSpacing);
    outer->setSpacing(0);
    auto *card = new RoundedBox(AppColors::card, AppColors::border, 16);
    card->setObjectName(QStringLiteral("product-card"));
    card->setFixedHeight(isDesktop ? kDesktopHeight : kMobileHeight);
    outer->addWidget(card);

    // Only the size matters at this point; the picture arrives with the first setProduct.
    _thumbnail = new ProductThumbnail(Product{}, isDesktop ? 58 : 54);
    _name = elided(14, 700, AppColors::textPrimary);

    _price = new QWidget;
    _price->setCursor(Qt::PointingHandCursor);
    // Wide enough for the whole price when there is room; else cut with an ellipsis before
    // the edit icon, which always keeps its place behind it.
    _priceText = elided(isDesktop ? 14 : 13, 700, AppColors::textPrimary);
    _priceText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    _priceText->setObjectName(QStringLiteral("quick-price-text"));
    _editIcon = iconLabel(QStringLiteral("edit"), QColor::fromRgba(AppColors::brand), 14);
    _editIcon->setObjectName(QStringLiteral("quick-price-edit-icon"));
    _priceSpinner = new CircularProgress(14, 2, QColor::fromRgba(AppColors::brand));
    _priceSpinner->hide();
    auto *priceLine = new QHBoxLayout;
    priceLine->setContentsMargins(0, 0, 0, 0);
    priceLine->setSpacing(5);
    priceLine->addWidget(_priceText);
    priceLine->addWidget(_editIcon);
    priceLine->addWidget(_priceSpinner);
    priceLine->addStretch(1);

    _availability = new ProductAvailabilitySwitch;
    // The product is read when the action arrives, not when the row is built, so a refilled row
    // reports the one it shows now.
    _availability->setOnStatusAction([this](ProductStatusAction action) {
        if (_actions.onStatusAction)
            _actions.onStatusAction(_product, action);
    });
    auto *details = new DetailsButton;
    details->setObjectName(QStringLiteral("product-details-button"));
    setPlainToolTip(details, ProductsT::kDetails);
    details->setIcon(AppIcons::icon(QStringLiteral("info"), AppColors::icon));
    details->setIconSize(QSize(20, 20));
    details->setFixedSize(isDesktop ? 42 : 40, isDesktop ? 42 : 40);
    details->setCursor(Qt::PointingHandCursor);
    connect(details, &QToolButton::clicked, this, [this] {
        if (_actions.onOpenDetails)
            _actions.onOpenDetails(_product);
    });

    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(isDesktop ? 12 : 10, 8, isDesktop ? 12 : 10, 8);
    row->setSpacing(isDesktop ? 14 : 10);
    row->addWidget(_thumbnail, 0, Qt::AlignVCenter);
    auto *identity = new QVBoxLayout;
    identity->setSpacing(4);
    identity->addStretch(1);
    identity->addWidget(_name);
    // The category, the schedule column and its divider are made only for the desktop form. Code
    // that fills or resizes the row has to test for them, or for the form, before it uses them.
    if (isDesktop) {
        _category = elided(12, 400, AppColors::description);
        identity->addWidget(_category);
        identity->addStretch(1);
        row->addLayout(identity, 1);
        row->addWidget(divider(), 0, Qt::AlignVCenter);
        auto *priceColumn = new QVBoxLayout(_price);
        priceColumn->setContentsMargins(0, 0, 0, 0);
        priceColumn->setSpacing(3);
        priceColumn->addWidget(oneLine(ProductsT::kPriceLabel, 11, 400, AppColors::description));
        priceColumn->addLayout(priceLine);
        // The price, schedule and add-on columns have fixed widths, here 122, 180 and 92, so they
        // line up from row to row. The name has the only stretch and takes what is left.
        _price->setFixedWidth(122);
        row->addWidget(_price, 0, Qt::AlignVCenter);
        _scheduleDivider = divider();
        row->addWidget(_scheduleDivider, 0, Qt::AlignVCenter);
        _schedule = elided(13, 600, AppColors::textPrimary);
        _scheduleColumn = fact(ProductsT::kScheduleLabel, _schedule, 180);
        row->addWidget(_scheduleColumn, 0, Qt::AlignVCenter);
        row->addWidget(divider(), 0, Qt::AlignVCenter);
        _addOns = oneLine(QString(), 13, 600, AppColors::textPrimary);
        row->addWidget(fact(ProductsT::kAddOnsLabel, _addOns, 92), 0, Qt::AlignVCenter);
    } else {
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        auto *priceLayout = new QHBoxLayout(_price);
        priceLayout->setContentsMargins(0, 0, 0, 0);
        priceLayout->addLayout(priceLine);
        line->addWidget(_price, 0);
        _addOns = oneLine(QString(), 12, 400, AppColors::description);
        // On a phone the add-on text takes the rest of the line and gives way first, as its own
        // width makes no claim against the price.
        line->addWidget(_addOns, 1);
        identity->addLayout(line);
        identity->addStretch(1);
        row->addLayout(identity, 1);
    }
    row->addWidget(_availability, 0, Qt::AlignVCenter);
    row->addWidget(details, 0, Qt::AlignVCenter);
    // The price lies inside the clickable row, so its mouse events are caught here before they
    // rise to the row and open the details.
    _price->installEventFilter(this);
    _updateScheduleColumn();
}

// Refills every part from the given product, so nothing of the previous one stays behind. The copy
// is what the callbacks hand out later. The object names carry the id, so product 7 is found as
// "product-row-7" and its price as "quick-price-7".
void ProductWidget::setProduct(const Product &product, bool statusPending, bool pricePending)
{
    _product = product;
    _pricePending = pricePending;
    setObjectName(QStringLiteral("product-row-%1").arg(product.id));
    _price->setObjectName(QStringLiteral("quick-price-%1").arg(product.id));
    _thumbnail->setProduct(product);
    // The cast is unchecked and holds because elided() made this label, as it did the category,
    // price and schedule labels below.
    static_cast<ProductElidedLabel *>(_name)->setFullText(product.name);
    if (_category)
        static_cast<ProductElidedLabel *>(_category)->setFullText(product.category.name);
    static_cast<ProductElidedLabel *>(_priceText)->setFullText(productPriceText(product.price));
    // The edit icon and the spinner take turns in the same place. The click itself is refused in
    // eventFilter, by the flag stored above.
    _editIcon->setVisible(!pricePending);
    _priceSpinner->setVisible(pricePending);
    _price->setCursor(pricePending ? Qt::ArrowCursor : Qt::PointingHandCursor);
    const qsizetype addOns = product.addOns.size();
    if (_isDesktop) {
        const QString schedule = buildProductScheduleLabel(product);
        // A product with neither days nor times has no limits to list, so the column says so
        // instead of staying blank.
        static_cast<ProductElidedLabel *>(_schedule)->setFullText(schedule.isEmpty() ? ProductsT::kAlwaysActive : schedule);
        _addOns->setText(addOns == 0 ? ProductsT::kNone : QString::number(addOns) + ProductsT::kItems);
    } else {
        // Without add-ons the phone form hides the text, while the desktop column stays and says
        // there are none. With three it reads "• 3" followed by the item word.
        _addOns->setText(addOns == 0 ? QString() : QStringLiteral("• ") + QString::number(addOns) + ProductsT::kAddOnItems);
        _addOns->setVisible(addOns > 0);
    }
    _availability->set(product.isActive, statusPending);
}

// Asks for the column's own hidden flag. isVisible would also be false while the row or one of its
// parents is not on screen.
bool ProductWidget::showsScheduleColumn() const { return _scheduleColumn && !_scheduleColumn->isHidden(); }

void ProductWidget::_updateScheduleColumn()
{
    if (!_scheduleColumn)
        return;
    // The divider goes with the column, or two dividers would stand side by side. The freed width
    // falls to the name, and the limit itself still counts as wide enough.
    const bool show = width() >= kScheduleColumnFrom;
    _scheduleColumn->setVisible(show);
    _scheduleDivider->setVisible(show);
}

void ProductWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    _updateScheduleColumn();
}

bool ProductWidget::eventFilter(QObject *watched, QEvent *event)
{
    // A tap counts when the left button is released inside the price; dragging off before the
    // release cancels it. Either way the release is consumed, so mouseReleaseEvent does not open
    // the details as well.
    if (watched == _price && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && _price->rect().contains(mouse->position().toPoint())) {
            // A pending price takes no taps, but neither does the card take this one.
            if (!_pricePending && _actions.onQuickPrice)
                _actions.onQuickPrice(_product);
        }
        return true;
    }
    // The press is consumed along with the release, so the row sees neither half of a click on the
    // price.
    if (watched == _price && event->type() == QEvent::MouseButtonPress)
        return true;
    return QFrame::eventFilter(watched, event);
}

void ProductWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // Opens the details for a left release inside the row, wherever no child has kept the event
    // for itself. The position is tested because a release is delivered to the pressed widget even
    // after the pointer has left it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _actions.onOpenDetails)
        _actions.onOpenDetails(_product);
    QFrame::mouseReleaseEvent(event);
}

} // namespace velmora

/*
 * Builds the parts of promotion cards and the grid that arranges them. The grid asks a function
 * given at construction how many columns fit its width; setCards, layoutFor and resizeEvent all
 * end in _place, which fills the cells and records the count in use. The cards are held through
 * QPointer, so one deleted elsewhere is skipped. The colour helpers write the style sheet text
 * that the surfaces, boxes, pills and buttons share.
 */
#include "features/promotions/view/promotion_card.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

// The alpha is dropped: 0xFF16855B becomes "#16855b".
QString promotionHex(QRgb colour)
{
    return QColor::fromRgb(colour).name(QColor::HexRgb);
}

// The colour's own alpha is ignored and opacity takes its place: 0xFF16855B with 0.1 becomes
// "rgba(22, 133, 91, 0.1)".
QString promotionRgba(QRgb colour, double opacity)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(qRed(colour)).arg(qGreen(colour)).arg(qBlue(colour)).arg(opacity);
}

double promotionTextScale()
{
    const QFont font = QApplication::font();
    double pixels = font.pixelSize();
    // Qt gives -1 as the pixel size of a font set in points, so the points are converted at 96
    // dpi: 10.5 pt is 14 px, a scale of 1.
    if (pixels <= 0)
        pixels = font.pointSizeF() * 96.0 / 72.0;
    // A font with neither size counts as unscaled, so the column limits never fall to zero or
    // below.
    if (pixels <= 0)
        return 1.0;
    return pixels / 14.0;
}

ResponsiveCardGrid::ResponsiveCardGrid(Columns columns, int spacing, QWidget *parent)
    : QWidget(parent)
    , _columnsFor(std::move(columns))
    , _grid(new QGridLayout(this))
{
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setSpacing(spacing);
}

// Replaces all the cards and takes over the new ones. The list must not contain a card that is
// already in the grid: the old cards are marked for deletion first, and such a card would still be
// deleted afterwards.
void ResponsiveCardGrid::setCards(const QList<QWidget *> &cards)
{
    for (const QPointer<QWidget> &old : _cards)
        if (old) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
    _cards.clear();
    while (_grid->count())
        delete _grid->takeAt(0);
    for (QWidget *card : cards) {
        card->setParent(this);
        _cards.append(card);
    }
    // New cards keep the column count in use; before the first placement it comes from the present
    // width.
    const int columns = _columns > 0 ? _columns : _columnsFor(width());
    _columns = 0;
    _place(columns);
}

// Lets a caller place the cards for a width it already knows, without waiting for a resize. It
// places them even when the count stays the same.
void ResponsiveCardGrid::layoutFor(int width)
{
    _place(_columnsFor(width));
}

void ResponsiveCardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int columns = _columnsFor(event->size().width());
    // While the count stays the same, the equal stretches alone fit the cards to the new width.
    if (columns != _columns)
        _place(columns);
}

void ResponsiveCardGrid::_place(int columns)
{
    // A count below one would make the division by columns fail.
    columns = std::max(1, columns);
    while (_grid->count())
        delete _grid->takeAt(0); // the items only: the cards stay
    // QGridLayout doesn't drop columns once it has had them. After going from three columns to
    // two, the third would keep its stretch and take a share of the width for nothing.
    for (int c = 0; c < _grid->columnCount(); ++c)
        _grid->setColumnStretch(c, 0);
    // Fills row by row: with 3 columns the card at index 4 goes to row 1, column 1. A deleted card
    // leaves its cell empty, as the indexes don't close up.
    for (int i = 0; i < _cards.size(); ++i)
        if (_cards[i])
            _grid->addWidget(_cards[i], i / columns, i % columns, Qt::AlignTop);
    for (int c = 0; c < columns; ++c)
        _grid->setColumnStretch(c, 1);
    _columns = columns;
    // setParent hides a widget, so cards taken in by setCards need an explicit show.
    for (const QPointer<QWidget> &card : _cards)
        if (card)
            card->show();
}

PromotionCardGrid::PromotionCardGrid(QWidget *parent)
    : ResponsiveCardGrid([](int width) { return columnsFor(width, promotionTextScale()); }, 12, parent)
{
    setObjectName(QStringLiteral("promotion-card-grid"));
}

// The limits grow with the text, so larger letters get wider cards. At a scale of 1 a width of
// 1140 gives three columns; at 1.5 the limits are 1140 and 1650, and the same width gives two.
int PromotionCardGrid::columnsFor(int width, double textScale)
{
    if (width >= 1100 * textScale)
        return 3;
    if (width >= 760 * textScale)
        return 2;
    return 1;
}

PromotionCardSurface::PromotionCardSurface(QWidget *child, std::optional<QColor> accent, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("promotion-card-surface"));
    setAttribute(Qt::WA_StyledBackground);
    // The accent is copied into the function because it may run again after the constructor; the
    // theme colours are read inside it at each run.
    setThemedStyleSheet(this, [accent] {
        const QString border = accent ? promotionRgba(accent->rgb(), 0.28) : promotionHex(AppColors::outline);
        return QStringLiteral("#promotion-card-surface { background: %1; border: 1px solid %2; border-radius: 18px; }")
            .arg(promotionHex(AppColors::card), border);
    });
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 18));
    setGraphicsEffect(shadow);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    // Adding the child to the layout makes the surface its parent, and so its owner.
    column->addWidget(child);
}

QWidget *promotionCardHeading(const QString &title, const QString &subtitle, const QString &icon, QColor colour,
                              QWidget *badge)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *tile = new QLabel;
    tile->setFixedSize(46, 46);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(icon, colour, 24, tile->devicePixelRatioF()));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px;").arg(promotionRgba(colour.rgb(), 0.1)));
    layout->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *heading = plainTextLabel(title, AppTextStyles::title);
    heading->setObjectName(QStringLiteral("promotion-card-title"));
    setPlainToolTip(heading, title);
    // At most two lines: the rest is cut and the whole title stays in the tooltip.
    const QFontMetrics metrics(heading->font());
    // A line spacing of 20 px gives a limit of 42 px.
    heading->setMaximumHeight(metrics.lineSpacing() * 2 + 2);
    texts->addWidget(heading);
    QLabel *sub = plainTextLabel(subtitle, AppTextStyles::description);
    texts->addWidget(sub);
    layout->addLayout(texts, 1);
    // The badge is optional; null leaves the whole width to the texts.
    if (badge)
        layout->addWidget(badge, 0, Qt::AlignTop);
    return row;
}

QWidget *promotionCardInformation(const QString &title, const QString &text, QColor colour, const QString &icon)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("promotion-card-information"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The fill and border are the same colour at two strengths, so one argument sets the whole
    // tone of the box.
    box->setStyleSheet(QStringLiteral("#promotion-card-information { background: %1; border: 1px solid %2; border-radius: 14px; }")
                           .arg(promotionRgba(colour.rgb(), 0.06), promotionRgba(colour.rgb(), 0.2)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(iconLabel(icon, colour, 20), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *heading = plainTextLabel(title, AppTextStyles::label);
    heading->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;").arg(colour.name()));
    texts->addWidget(heading);
    texts->addWidget(plainTextLabel(text, AppTextStyles::description));
    row->addLayout(texts, 1);
    return box;
}

QWidget *promotionInfoPill(const QString &icon, const QString &text)
{
    auto *pill = new QFrame;
    pill->setObjectName(QStringLiteral("promotion-info-pill"));
    pill->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(pill, [] {
        return QStringLiteral("#promotion-info-pill { background: %1; border-radius: 12px; }").arg(promotionHex(AppColors::surface));
    });
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(6);
    row->addWidget(iconLabel(icon, AppColors::description, 16));
    row->addWidget(plainTextLabel(text, AppTextStyles::description, false));
    // Maximum lets the pill shrink but not grow beyond its content, so a wide row doesn't stretch
    // it.
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return pill;
}

void promotionPrimaryActionStyle(QPushButton *button)
{
    button->setMinimumHeight(50);
    button->setCursor(Qt::PointingHandCursor);
    // Replaces the whole sheet the button had before. When disabled it keeps the brand colour at
    // 0.45 opacity, so it fades instead of changing its hue.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 14px;"
                                         " font-weight: 600; padding: 0 16px; }"
                                         " QPushButton:disabled { background: %2; color: rgba(255,255,255,0.85); }")
                              .arg(promotionHex(AppColors::brand), promotionRgba(AppColors::brand, 0.45)));
}

} // namespace velmora

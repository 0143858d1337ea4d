// The rows a campaign product card places its changing parts in by hand: the kept row of
// its buttons and the status row, with the status label they show.

#include "features/promotions/view/campaign_card_rows.h"

#include "features/promotions/view/promotion_card.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/static_text_label.h"

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>

namespace velmora {
namespace {

// Filled with the card's colour: a change inside `w` then paints `w` alone, and not the card
// beneath it with its rounded border.
void fillAsCard(QWidget *w)
{
    // Qt paints the palette's Window colour behind a plain widget only with this on; without it
    // the colour set below would not show.
    w->setAutoFillBackground(true);
    // The colour is read inside the callback, not captured, so each theme change picks up the card
    // colour of that moment.
    onThemeChange(w, [w] {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, QColor::fromRgba(AppColors::card));
        w->setPalette(palette);
    });
}

// A product's status: an icon and, after it, one line of text whose glyphs are kept (a label
// shapes its text again on each paint). One widget, so that a status going or coming is one
// widget hidden or shown.
class CampaignStatusLabel final : public StaticTextLabel {
public:
    static constexpr int kIcon = 16;
    static constexpr int kGap = 4;

    CampaignStatusLabel(const QString &icon, QRgb colour, const QString &text, QWidget *parent = nullptr)
        : StaticTextLabel(text, parent)
        , _iconName(icon)
        , _colour(colour)
    {
        AppTextStyles::apply(this, AppTextStyles::body);
        setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 700; color: %1;").arg(promotionHex(colour)));
        // Keeps the full icon visible when the line of text is lower than 16.
        setMinimumHeight(kIcon);
        _setMargins();
    }

protected:
    // The base class draws the text inside the margins, then the icon goes into the room they
    // leave. The scaled icon is kept until the pixel ratio changes, as when the window moves to
    // another screen.
    void paintEvent(QPaintEvent *event) override
    {
        StaticTextLabel::paintEvent(event);
        const qreal ratio = devicePixelRatioF();
        if (_scaled.isNull() || _scaled.devicePixelRatio() != ratio)
            _scaled = _scaledIcon(ratio);
        QPainter painter(this);
        // The rectangle is given for left to right and mirrored by visualRect: in a label 200 wide
        // and 20 high the icon sits at x 0, or at x 184 from right to left, and at y 2.
        painter.drawPixmap(QStyle::visualRect(layoutDirection(), rect(), QRect(0, (height() - kIcon) / 2, kIcon, kIcon)),
                           _scaled);
    }
    // Margins are physical left and right, so Qt does not mirror them; they are swapped here to
    // stay under the icon.
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::LayoutDirectionChange)
            _setMargins();
        StaticTextLabel::changeEvent(event);
    }

private:
    void _setMargins()
    {
        const int start = kIcon + kGap;
        setContentsMargins(layoutDirection() == Qt::RightToLeft ? QMargins(0, 0, start, 0) : QMargins(start, 0, 0, 0));
    }

    // The icon drawn at twice the size, scaled for the screen smoothly, as a label with scaled
    // contents draws it; once for all the cards.
    QPixmap _scaledIcon(qreal ratio) const
    {
        // Shared by all labels and not emptied; it holds one entry for each icon, colour and pixel
        // ratio met.
        static QHash<QString, QPixmap> known;
        const QString key = _iconName + QLatin1Char(' ') + QString::number(_colour, 16) + QLatin1Char(' ') + QString::number(ratio);
        auto it = known.find(key);
        if (it == known.end()) {
            const QPixmap drawn = AppIcons::pixmap(_iconName, QColor::fromRgb(_colour), kIcon, 2.0);
            // At a ratio of 1.25 the 16 by 16 icon becomes 20 by 20 real pixels.
            QPixmap scaled = QPixmap::fromImage(
                drawn.toImage().scaled(QSize(kIcon, kIcon) * ratio, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            // paintEvent compares this ratio with the screen's; left unset, it would look the icon
            // up again on each paint of a scaled screen.
            scaled.setDevicePixelRatio(ratio);
            it = known.insert(key, scaled);
        }
        return *it;
    }

    QString _iconName;
    QRgb _colour;
    QPixmap _scaled;
};

} // namespace

// A child that measures anew posts a LayoutRequest to its parent, and with no layout here the row
// answers it itself. The layout above hears of it only if the row's own measures changed, yet the
// children are placed either way, as their own sizes may have moved. A direction change goes on to
// QWidget too.
bool CampaignPlacedRow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        if (remeasure())
            updateGeometry();
        place();
        return true;
    case QEvent::LayoutDirectionChange:
        place();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void CampaignPlacedRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

CampaignKeptRow::CampaignKeptRow(int spacing, QWidget *parent)
    : CampaignPlacedRow(parent)
    , _spacing(spacing)
{
    fillAsCard(this);
}

// The new set is recorded, measured and placed first; then the others are hidden before the new
// ones show, so the two sets are not seen on top of each other. Sets given as `later` add up over
// the calls.
void CampaignKeptRow::showOnly(const QList<QWidget *> &shown, const QList<QWidget *> &later)
{
    _shown.clear();
    for (QWidget *w : shown)
        _shown.append(w);
    if (!later.isEmpty()) {
        QList<QPointer<QWidget>> set;
        for (QWidget *w : later)
            set.append(w);
        _later.append(set);
    }
    if (_measure())
        updateGeometry();
    _place();
    // Direct children only, so that the inner parts of a button keep their own visibility.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!shown.contains(child))
            child->hide();
    for (QWidget *w : shown)
        w->show();
}

QSize CampaignKeptRow::sizeHint() const
{
    _measure();
    return _hint;
}

QSize CampaignKeptRow::minimumSizeHint() const
{
    _measure();
    return _minimum;
}

bool CampaignKeptRow::event(QEvent *event)
{
    // The widgets to come measure once the row is in its window.
    if (event->type() == QEvent::Show && _measure())
        updateGeometry();
    return CampaignPlacedRow::event(event);
}

// Adds up widths and gaps and takes the greatest height: widgets 80 and 100 wide with a spacing of
// 8 give 188. Each set is measured by itself and merged with expandedTo, so the widest set decides
// and no measure shrinks. Deleted widgets are skipped through their QPointer.
bool CampaignKeptRow::_measure() const
{
    const QSize before = _hint;
    const QSize beforeMinimum = _minimum;
    const auto measure = [this](const QList<QPointer<QWidget>> &set) {
        QSize hint;
        QSize minimum;
        int count = 0;
        for (const QPointer<QWidget> &w : set) {
            if (!w)
                continue;
            // Bounded by the maximum last, so a fixed maximum wins over a larger hint.
            const QSize h = w->sizeHint().expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
            const QSize m = w->minimumSizeHint().expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
            const int gap = count++ ? _spacing : 0;
            hint = QSize(hint.width() + gap + h.width(), std::max(hint.height(), h.height()));
            minimum = QSize(minimum.width() + gap + m.width(), std::max(minimum.height(), m.height()));
        }
        _hint = _hint.expandedTo(hint);
        _minimum = _minimum.expandedTo(minimum);
    };
    measure(_shown);
    if (isVisible())
        for (const QList<QPointer<QWidget>> &set : _later)
            measure(set);
    return _hint != before || _minimum != beforeMinimum;
}

// The last widget takes what the division leaves over. With 3 widgets, a width of 300 and a
// spacing of 8, the share is 284: two widgets get 94 and the last 96, at x 0, 102 and 204, ending
// exactly at 300.
void CampaignKeptRow::_place()
{
    QList<QWidget *> shown;
    for (const QPointer<QWidget> &w : _shown)
        if (w)
            shown.append(w);
    if (shown.isEmpty())
        return;
    const int n = int(shown.size());
    const int share = std::max(0, width() - _spacing * (n - 1));
    int x = 0;
    for (int i = 0; i < n; ++i) {
        const int w = i == n - 1 ? share - (share / n) * (n - 1) : share / n;
        shown[i]->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(x, 0, w, height())));
        x += w + _spacing;
    }
}

CampaignStatusRow::CampaignStatusRow(QWidget *parent)
    : CampaignPlacedRow(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    fillAsCard(this);
}

// The row owns the label. The order of the calls gives the index that showOnly takes, and all
// labels lie at the same place, so showOnly must choose between them.
QLabel *CampaignStatusRow::add(const QString &icon, QRgb colour, const QString &text)
{
    auto *label = new CampaignStatusLabel(icon, colour, text, this);
    _labels.append(label);
    _place();
    return label;
}

// An index outside the list, such as -1, hides them all.
void CampaignStatusRow::showOnly(int index)
{
    for (int i = 0; i < _labels.size(); ++i)
        _labels[i]->setVisible(i == index);
}

// Hidden labels count too, so the height and width stay the same when showOnly swaps them. The
// result is kept for remeasure to compare with.
QSize CampaignStatusRow::sizeHint() const
{
    QSize hint(0, 0);
    for (const QLabel *label : _labels)
        hint = hint.expandedTo(label->sizeHint().expandedTo(label->minimumSize()));
    _reported = hint;
    return hint;
}

// The old value is copied first because sizeHint overwrites it.
bool CampaignStatusRow::remeasure() const
{
    const QSize before = _reported;
    return sizeHint() != before;
}

// A label gets its own width, cut to the row's: a hint of 140 in a row 100 wide gives 100.
void CampaignStatusRow::_place()
{
    for (QLabel *label : _labels) {
        const int w = std::min(label->sizeHint().width(), width());
        label->setGeometry(QStyle::visualRect(layoutDirection(), rect(), QRect(0, 0, w, height())));
    }
}

} // namespace velmora

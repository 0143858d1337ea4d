/*
 * Shows one comment as a card and computes, without building a widget, the height such a card
 * needs. setComment stores the comment, fills the labels and text layouts and calls _place, which
 * works out the rectangles that paintEvent later draws in. The static heightFor functions add up
 * the same constants and font measures as _place, so a change to one side must be made on the
 * other. Clicks leave through the two callbacks with the stored comment, and a running deletion
 * comes back as a flag of setComment.
 */
#include "features/comments/view/comment_item_widget.h"

#include "features/comments/view/comment_view_parts.h"
#include "features/comments/view/texts.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/focus_marks.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/painted_box.h"
#include "ui/widgets/static_text_label.h"
#include "ui/widgets/text_limits.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTextLine>
#include <QToolButton>

#include <cmath>

namespace velmora {

namespace CommentT = comment_view_texts;
using namespace comment_parts;

namespace comment_format {

QString avatarInitial(const QString &name)
{
    const QString trimmed = name.trimmed();
    // A character outside the basic plane, such as an emoji, takes two UTF-16 units, and cutting
    // after one would leave half of it. The empty test has to come first because at(0) needs a
    // character.
    return trimmed.isEmpty() ? CommentT::kAnonymousInitial : trimmed.left(trimmed.at(0).isHighSurrogate() ? 2 : 1);
}

QString displayName(const QString &name) { return name.isEmpty() ? CommentT::kAnonymous : name; }

QString ratingText(double rating)
{
    if (rating == 0.0)
        return CommentT::kNoRating;
    // Whole ratings lose their decimals, so 4.0 gives "4" and 4.5 gives "4.5". The test is on the
    // exact value: 4.96 is not whole and is rounded to "5.0".
    if (rating == std::floor(rating))
        return QString::number(qint64(rating));
    return QString::number(rating, 'f', 1);
}

} // namespace comment_format

// ---------------------------------------------------------------------------------------

WrappedText::WrappedText(QFont font, Qt::LayoutDirection direction)
    : _font(std::move(font))
    , _direction(direction)
{
}

void WrappedText::setText(const QString &text)
{
    // The same text keeps its finished layout. A width of -1 marks the layout as out of date,
    // which makes the next layout() call do the work again.
    if (text == _text && _width >= 0)
        return;
    _text = text;
    _width = -1;
}

int WrappedText::layout(int width)
{
    // Asking again for the same width costs nothing, so _place may call this on each resize, even
    // when only the height changed.
    if (width == _width)
        return _height;
    _width = width;
    _layout.clearLayout();
    _layout.setText(_text);
    _layout.setFont(_font);
    QTextOption option(Qt::AlignAbsolute | (_direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    option.setTextDirection(_direction);
    // A word longer than the line is broken inside instead of running out of the card.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    _layout.setTextOption(option);
    // The shaped glyphs are kept for every later paint.
    _layout.setCacheEnabled(true);
    // As the toolkit lays out a wrapped label: the font's leading above every line.
    const qreal leading = QFontMetricsF(_font).leading();
    qreal y = 0;
    _layout.beginLayout();
    for (QTextLine line = _layout.createLine(); line.isValid(); line = _layout.createLine()) {
        line.setLineWidth(width);
        y += leading;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    _layout.endLayout();
    // Rounded up so that a fractional last pixel row is not cut off.
    _height = int(std::ceil(y));
    return _height;
}

// Draws what the last layout() call produced, so layout() must have run since the text was last
// changed.
void WrappedText::draw(QPainter *painter, QPointF topLeft) const { _layout.draw(painter, topLeft); }

// ---------------------------------------------------------------------------------------

namespace {

// Pixel measures shared by the height calculation, the placing and the painting of the card.
constexpr int kBorder = 1;
constexpr int kTopMargin = 14;
constexpr int kSpacing = 10;
constexpr int kAvatar = 42;
constexpr int kStar = 15;
constexpr int kToolButton = 34;
constexpr QRgb kAmber = 0xFFF3A712;

int sideMargin(bool wide) { return wide ? 18 : 14; }

QFont appFont(int pixelSize, int weight)
{
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The fonts of the card's parts, as its labels had them.
const QFont &nameFont()
{
    // Built at the first call and kept from then on, as in the four functions below, so the
    // application font must be set before the first card is measured.
    static const QFont f = appFont(16, 600);
    return f;
}
const QFont &smallFont()
{
    static const QFont f = appFont(12, 400);
    return f;
}
const QFont &ratingFont()
{
    static const QFont f = appFont(12, 700);
    return f;
}
const QFont &replyTitleFont()
{
    static const QFont f = appFont(12, 700);
    return f;
}
const QFont &buttonFont()
{
    static const QFont f = appFont(14, 600);
    return f;
}

// One line as a label measures it: the font's height and its leading.
int lineHeight(const QFont &font)
{
    const QFontMetricsF fm(font);
    // The parts are added before rounding, so their fractions together cost at most one extra
    // pixel.
    return int(std::ceil(fm.leading() + fm.ascent() + fm.descent()));
}

QSize badgeSize(const QString &rating)
{
    const QFontMetrics fm(ratingFont());
    // From the leading edge: padding 10, star 15, gap 4, text, padding 10. A text 8 wide gives a
    // badge 47 wide; _place takes the same figures apart again.
    return {10 + kStar + 4 + fm.horizontalAdvance(rating) + 10, 4 + qMax(kStar, lineHeight(ratingFont())) + 4};
}

int headHeight(const QString &rating)
{
    // Name and date stand under each other with 2 between them; the tallest of avatar, this pair
    // and badge sets the height of the head row.
    const int who = lineHeight(nameFont()) + 2 + lineHeight(smallFont());
    return qMax(qMax(kAvatar, who), badgeSize(rating).height());
}

int chipHeight() { return lineHeight(smallFont()) + 6; }

QSize replyButtonSize()
{
    const QFontMetrics fm(buttonFont());
    // Border 1, padding 14, icon 16, gap 4, the text and one spare pixel, padding 14, border 1: 51
    // plus the width of the text. ReplyButton's paintEvent centres its icon and text inside this.
    return {1 + 14 + 16 + 4 + fm.horizontalAdvance(CommentT::kReply) + 1 + 14 + 1, 1 + 6 + qMax(16, lineHeight(buttonFont())) + 6 + 1};
}

// The reply block's margins: 12 on the left, 8 on the right, whatever the direction.
constexpr int kBlockLeft = 12;
constexpr int kBlockRight = 8;
constexpr int kBlockVertical = 10;

// Two buttons of 34, each with a gap of 8 before it, come off the width together with the margins:
// a block 362 wide leaves 362 - 20 - 84 = 258. The lower limit of 1 keeps a very narrow block from
// giving a zero or negative line width.
int replyTextWidth(int blockWidth) { return qMax(1, blockWidth - kBlockLeft - kBlockRight - 2 * (8 + kToolButton)); }

QColor ratingColour(double rating)
{
    return rating > 0 ? QColor(0xB0, 0x73, 0x00) : QColor::fromRgba(AppColors::description);
}

// The outlined "پاسخ دادن" button, painted by hand: a style sheet's rounded border costs
// several times as much to draw on every scroll step.
class ReplyButton final : public QPushButton {
public:
    ReplyButton()
        : QPushButton(CommentT::kReply)
    {
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the button when the pointer enters or leaves; paintEvent picks its fill
        // by underMouse() and would otherwise show an old one.
        setAttribute(Qt::WA_Hover);
        setFont(buttonFont());
    }
    [[nodiscard]] QSize sizeHint() const override { return replyButtonSize(); }
    [[nodiscard]] QSize minimumSizeHint() const override { return replyButtonSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor brand = QColor::fromRgba(AppColors::brand);
        p.setPen(QPen(brand, 1));
        p.setBrush(underMouse() || isDown() ? AppColors::withOpacity(AppColors::brand, 0.08) : QColor(Qt::transparent));
        // The inset of half a pixel puts the middle of the 1 pixel pen on pixel centres, so the
        // straight edges stay sharp and inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        static QPixmap icon;
        static QRgb iconColour = 0;
        // The icon is shared by the reply buttons of all cards and drawn again only when the brand
        // colour differs from the one it was made with.
        if (icon.isNull() || iconColour != brand.rgba()) {
            icon = AppIcons::pixmap(QStringLiteral("chat"), brand, 16, 2.0);
            iconColour = brand.rgba();
        }
        const QFontMetrics fm(font());
        const int textWidth = fm.horizontalAdvance(text());
        const int contentWidth = 16 + 4 + textWidth;
        // Icon and text are centred as one group. With a width of 120 and a text of 40 the group
        // is 60 wide and starts at 30: left to right the icon is at 30 and the text at 50, right
        // to left the text is at 30 and the icon at 74.
        const int x0 = (width() - contentWidth) / 2;
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRect iconRect(rtl ? x0 + contentWidth - 16 : x0, (height() - 16) / 2, 16, 16);
        const QRect textRect(rtl ? x0 : x0 + 20, 0, textWidth, height());
        p.drawPixmap(iconRect, icon);
        p.setPen(brand);
        p.drawText(textRect, Qt::AlignCenter, text());
        if (showsFocusMark(this)) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(brand, 1.5));
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 9, 9);
        }
    }
};

} // namespace

// The store's reply under a comment: its texts painted by hand, the edit and delete
// buttons (a spinner in the delete button's place while the removal runs).
class CommentReplyBlock final : public QWidget {
public:
    explicit CommentReplyBlock(QWidget *parent)
        : QWidget(parent)
        , _text(smallFont(), Qt::RightToLeft)
    {
        _edit = iconButton(QString(), QStringLiteral("edit"), AppColors::icon, CommentT::kEditReply);
        _edit->setParent(this);
        _remove = iconButton(QString(), QStringLiteral("delete"), AppColors::error, CommentT::kDeleteReply);
        _remove->setParent(this);
        _spinner = new CircularProgress(18, 2.5, QColor::fromRgba(AppColors::error), this);
        _spinner->setObjectName(QStringLiteral("delete-reply-spinner"));
        _spinner->hide();
    }

    // Fills the block for a comment, which may be a different one from before, so the object names
    // are renewed too. While a deletion runs, both buttons are disabled, so the reply cannot be
    // edited from here meanwhile.
    void set(const CommentEntity &c, bool deleting)
    {
        setObjectName(QStringLiteral("comment-reply-%1").arg(c.id));
        _edit->setObjectName(QStringLiteral("edit-reply-%1").arg(c.id));
        _remove->setObjectName(QStringLiteral("delete-reply-%1").arg(c.id));
        _edit->setEnabled(!deleting);
        _remove->setEnabled(!deleting);
        _remove->setVisible(!deleting);
        _spinner->setVisible(deleting);
        _text.setText(boundedText(c.ownerReply.value_or(QString()), kWrappedTextBound));
        // A new text can wrap to another height without the block being resized, so the places are
        // worked out here as well as in resizeEvent.
        _place();
    }

    // Used when the card shows a comment without a visible reply; old names left on the hidden
    // parts would still be found by a search for the earlier comment.
    void clear()
    {
        setObjectName(QString());
        _edit->setObjectName(QString());
        _remove->setObjectName(QString());
    }

    static int heightFor(const QString &reply, int width)
    {
        WrappedText text(smallFont(), Qt::RightToLeft);
        text.setText(boundedText(reply, kWrappedTextBound));
        const int texts = lineHeight(replyTitleFont()) + 4 + text.layout(replyTextWidth(width));
        return kBlockVertical + qMax(kToolButton, texts) + kBlockVertical;
    }

    [[nodiscard]] QToolButton *edit() const { return _edit; }
    [[nodiscard]] QToolButton *remove() const { return _remove; }

protected:
    void resizeEvent(QResizeEvent *) override { _place(); }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withOpacity(AppColors::brand, 0.06));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
        p.setFont(replyTitleFont());
        p.setPen(QColor::fromRgba(AppColors::brand));
        // The side is already chosen for the direction; without AlignAbsolute Qt would swap left
        // and right again in a right-to-left layout.
        p.drawText(_titleRect, Qt::AlignAbsolute | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   CommentT::kStoreReply);
        p.setPen(QColor::fromRgba(AppColors::body));
        _text.draw(&p, _textRect.topLeft());
    }

private:
    void _place()
    {
        const int textWidth = replyTextWidth(width());
        const int titleHeight = lineHeight(replyTitleFont());
        const int textHeight = _text.layout(textWidth);
        // Leading coordinates: the texts first, then edit, then delete.
        const int lead = isRightToLeft() ? kBlockRight : kBlockLeft;
        // Mirrors x, so that in right-to-left it counts from the right edge, which is why lead is
        // the right margin there. In a block 362 wide the texts then take 8 to 266, edit starts at
        // 274 and delete at 316, ending at 350 with the left margin of 12 remaining.
        auto visual = [this](int x, int y, int w, int h) {
            return QStyle::visualRect(layoutDirection(), rect(), QRect(x, y, w, h));
        };
        _titleRect = visual(lead, kBlockVertical, textWidth, titleHeight);
        _textRect = visual(lead, kBlockVertical + titleHeight + 4, textWidth, textHeight);
        const QRect edit = visual(lead + textWidth + 8, kBlockVertical, kToolButton, kToolButton);
        const QRect remove = visual(lead + textWidth + 8 + kToolButton + 8, kBlockVertical, kToolButton, kToolButton);
        _edit->setGeometry(edit);
        _remove->setGeometry(remove);
        // QRect::center() of a 34 pixel square lies 16 in from its corner, so the spinner starts 8
        // in and its 18 pixels leave 8 on the far side too.
        _spinner->setGeometry(QRect(remove.center() - QPoint(8, 8), QSize(18, 18)));
    }

    WrappedText _text;
    QRect _titleRect;
    QRect _textRect;
    QToolButton *_edit;
    QToolButton *_remove;
    CircularProgress *_spinner;
};

// ---------------------------------------------------------------------------------------

CommentItemWidget::CommentItemWidget(Action onReply, Action onDelete, QWidget *parent)
    : QWidget(parent)
    , _onReply(std::move(onReply))
    , _onDelete(std::move(onDelete))
    , _body(smallFont(), Qt::RightToLeft)
{
    // Labels for the one-line texts; the card paints the rest itself.
    auto oneLine = [this](const QString &objectName, const QFont &font) {
        auto *l = new QLabel(this);
        l->setObjectName(objectName);
        // Names and dates come from the server; with automatic detection a label would render tags
        // in them as formatting instead of showing them as typed.
        l->setTextFormat(Qt::PlainText);
        l->setFont(font);
        return l;
    };
    _avatar = oneLine(QStringLiteral("comment-avatar"), appFont(16, 700));
    _avatar->setAlignment(Qt::AlignCenter);
    _name = oneLine(QStringLiteral("comment-name"), nameFont());
    _date = oneLine(QStringLiteral("comment-date"), smallFont());
    _rating = oneLine(QStringLiteral("comment-rating-text"), ratingFont());
    _reply = new CommentReplyBlock(this);
    // The handlers read _comment at the moment of the click, so these connections are made once
    // and follow whatever comment setComment stored last.
    connect(_reply->edit(), &QToolButton::clicked, this, [this] { _onReply(_comment); });
    connect(_reply->remove(), &QToolButton::clicked, this, [this] { _onDelete(_comment); });
    _replyButton = new ReplyButton;
    _replyButton->setParent(this);
    connect(_replyButton, &QPushButton::clicked, this, [this] { _onReply(_comment); });
    _applyColours();
    onThemeChange(this, [this] { _applyColours(); });
}

// Runs once in the constructor and again on each theme change, because a label keeps the colour
// put into its palette. The final update() is for the parts the card paints itself, which read the
// theme colours while painting.
void CommentItemWidget::_applyColours()
{
    auto colour = [](QLabel *l, QColor c) {
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, c);
        l->setPalette(palette);
    };
    colour(_avatar, QColor::fromRgba(AppColors::brand));
    colour(_name, QColor::fromRgba(AppColors::textPrimary));
    colour(_date, QColor::fromRgba(AppColors::description));
    colour(_rating, ratingColour(_comment.rating));
    update();
}

void CommentItemWidget::setComment(const CommentEntity &comment, bool deleting, bool wide)
{
    // Must be worked out before _comment is overwritten. The palette is then left alone when the
    // card takes on a comment of equal rating; the empty text stands for a card that has not been
    // filled yet.
    const bool ratingChanged = comment.rating != _comment.rating || _ratingText.isEmpty();
    _comment = comment;
    _deleting = deleting;
    _wide = wide;
    const CommentEntity &c = _comment;
    setObjectName(QStringLiteral("comment-item-%1").arg(c.id));
    _avatar->setText(comment_format::avatarInitial(c.name));
    _name->setText(boundedText(comment_format::displayName(c.name), kLineTextBound));
    _date->setText(boundedText(c.date, kLineTextBound));
    _ratingText = comment_format::ratingText(c.rating);
    _rating->setText(_ratingText);
    if (ratingChanged) {
        QPalette palette = _rating->palette();
        palette.setColor(QPalette::WindowText, ratingColour(c.rating));
        _rating->setPalette(palette);
    }
    // heightFor cuts the body at the same bound; with another one here the reserved height would
    // not fit the text shown.
    _body.setText(boundedText(c.body, kWrappedTextBound));
    _chipTexts.clear();
    for (const QString &name : c.products)
        _chipTexts.append(sharedLineLayout(boundedText(name, kLineTextBound), smallFont(), Qt::RightToLeft));
    // Either the reply block or the reply button is shown, and a reply of blanks counts as none.
    // _place and heightFor use the same test, so the height matches the part on show.
    const bool replied = c.hasVisibleReply();
    _reply->setVisible(replied);
    _replyButton->setVisible(!replied);
    // Only the part shown carries the comment's key.
    _replyButton->setObjectName(replied ? QString() : QStringLiteral("reply-comment-%1").arg(c.id));
    if (replied)
        _reply->set(c, deleting);
    else
        _reply->clear();
    // New content can move the parts while the card keeps its size, in which case no resize event
    // would come.
    _place();
    update();
}

// Adds up the rows that _place sets out, and needs the same wide flag and width as the card. Take
// a head of 42, a body of 45, chips of 21 and a button of 31: 30 for the edges + 42 + 10 + 45 + 10
// + 21 + 10 + 31 = 199. Without products the chips and their gap of 10 are left out.
int CommentItemWidget::heightFor(const CommentEntity &c, bool wide, int width)
{
    // A wide card 400 across leaves 400 - 2 * (1 + 18) = 362 for its content.
    const int inner = width - 2 * (kBorder + sideMargin(wide));
    int height = 2 * (kBorder + kTopMargin) + headHeight(comment_format::ratingText(c.rating)) + kSpacing;
    WrappedText body(smallFont(), Qt::RightToLeft);
    body.setText(boundedText(c.body, kWrappedTextBound));
    height += body.layout(inner);
    if (!c.products.isEmpty())
        height += kSpacing + chipHeight();
    height += kSpacing;
    height += c.hasVisibleReply() ? CommentReplyBlock::heightFor(*c.ownerReply, inner) : replyButtonSize().height();
    return height;
}

void CommentItemWidget::resizeEvent(QResizeEvent *) { _place(); }

void CommentItemWidget::_place()
{
    const int side = kBorder + sideMargin(_wide);
    const int inner = width() - 2 * side;
    auto visual = [this](int x, int y, int w, int h) {
        return QStyle::visualRect(layoutDirection(), rect(), QRect(x, y, w, h));
    };
    // Leading coordinates (from the right in right-to-left), then mirrored.
    int y = kBorder + kTopMargin;
    const QSize badge = badgeSize(_ratingText);
    const int head = headHeight(_ratingText);
    _avatarRect = visual(side, y, kAvatar, kAvatar);
    _avatar->setGeometry(_avatarRect);
    const int whoX = side + kAvatar + 10;
    // Name and date get what avatar, badge and the two gaps of 10 leave over: 362 - 42 - 20 - 47 =
    // 253. On a very narrow card this stops at 0 instead of going negative.
    const int whoWidth = qMax(0, inner - kAvatar - 10 - 10 - badge.width());
    const int nameHeight = lineHeight(nameFont());
    _name->setGeometry(visual(whoX, y, whoWidth, nameHeight));
    const int dateWidth = qMin(whoWidth, _date->sizeHint().width());
    _date->setGeometry(visual(whoX, y + nameHeight + 2, dateWidth, lineHeight(smallFont())));
    _badgeRect = visual(side + inner - badge.width(), y, badge.width(), badge.height());
    const int badgeLead = side + inner - badge.width();
    _starRect = visual(badgeLead + 10, y + (badge.height() - kStar) / 2, kStar, kStar);
    // Taking 24 and the star off the badge's width leaves exactly the advance of the rating text
    // that badgeSize put in.
    _rating->setGeometry(visual(badgeLead + 10 + kStar + 4, y + 4, badge.width() - 24 - kStar, badge.height() - 8));
    y += head + kSpacing;
    const int bodyHeight = _body.layout(inner);
    // Not mirrored, because the body fills the whole width between equal side margins and so lies
    // the same in both directions. The reply block below does too.
    _bodyRect = QRect(side, y, inner, bodyHeight);
    y += bodyHeight;
    _chipRects.clear();
    if (!_chipTexts.isEmpty()) {
        y += kSpacing;
        const QFontMetrics fm(smallFont());
        int x = side;
        for (const auto &text : std::as_const(_chipTexts)) {
            // As wide as the label was: the text's box (three pixels wider on either side), 10 on either side.
            const int w = int(std::ceil(text->lineAt(0).naturalTextWidth())) + 6 + 20;
            _chipRects.append(visual(x, y, w, chipHeight()));
            x += w + 6;
        }
        y += chipHeight();
    }
    y += kSpacing;
    if (_comment.hasVisibleReply()) {
        _reply->setGeometry(QRect(side, y, inner, CommentReplyBlock::heightFor(*_comment.ownerReply, inner)));
    } else {
        const QSize button = replyButtonSize();
        // The button reaches a pixel beyond its row above and below, as the styled one did.
        _replyButton->setGeometry(visual(side, y - 1, button.width(), button.height() + 2));
    }
}

void CommentItemWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintRoundedBox(p, rect(), 16, QColor::fromRgba(AppColors::card), QColor::fromRgba(AppColors::border));
    p.setPen(Qt::NoPen);
    // The avatar's disc, drawn once per colour: an antialiased circle per card per step adds up.
    static QPixmap disc;
    static QRgb discColour = 0;
    const QColor discFill = AppColors::withOpacity(AppColors::brand, 0.12);
    const qreal ratio = devicePixelRatioF();
    // Also redrawn for another pixel ratio, as when the window moves to a different screen. At a
    // ratio of 1.5 the pixmap has 63 by 63 real pixels; as the ratio is set before painting
    // starts, the circle is still drawn in the 42 logical ones.
    if (disc.isNull() || discColour != discFill.rgba() || disc.devicePixelRatio() != ratio) {
        disc = QPixmap(QSize(kAvatar, kAvatar) * ratio);
        disc.setDevicePixelRatio(ratio);
        disc.fill(Qt::transparent);
        QPainter dp(&disc);
        dp.setRenderHint(QPainter::Antialiasing);
        dp.setPen(Qt::NoPen);
        dp.setBrush(discFill);
        dp.drawEllipse(QRect(0, 0, kAvatar, kAvatar));
        discColour = discFill.rgba();
    }
    p.drawPixmap(_avatarRect.topLeft(), disc);
    p.setBrush(AppColors::withOpacity(kAmber, 0.14));
    p.drawRoundedRect(QRectF(_badgeRect), 12, 12);
    // The star in its two colours, drawn once each.
    static QPixmap stars[2];
    static QRgb starColours[2] = {0, 0};
    // Rated and unrated stars have a slot each, so painting the two kinds in turn does not redraw
    // them; a changed colour renews just the slot concerned.
    const int lit = _comment.rating > 0 ? 1 : 0;
    const QRgb starColour = lit ? kAmber : QColor::fromRgba(AppColors::muted).rgba();
    if (stars[lit].isNull() || starColours[lit] != starColour) {
        stars[lit] = AppIcons::pixmap(QStringLiteral("star"), QColor::fromRgba(starColour), kStar, 2.0);
        starColours[lit] = starColour;
    }
    p.drawPixmap(_starRect, stars[lit]);
    p.setPen(QColor::fromRgba(AppColors::body));
    _body.draw(&p, _bodyRect.topLeft());
    // The texts are set by setComment and the rectangles by _place, so the loop stops at the
    // shorter list.
    for (int i = 0; i < _chipRects.size() && i < _chipTexts.size(); ++i) {
        const QRect chip = _chipRects[i];
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(AppColors::surface));
        p.drawRoundedRect(QRectF(chip), 10, 10);
        p.setPen(QColor::fromRgba(AppColors::description));
        const qreal textWidth = _chipTexts[i]->lineAt(0).naturalTextWidth();
        // QRect::right() is one less than the true edge, hence the + 1. The 13 is half of the 26
        // that _place adds to the text: a chip at 100 with a text of 40 is 66 wide, and the text
        // starts at 113 in either direction.
        const qreal x = isRightToLeft() ? chip.right() + 1 - 13 - textWidth : chip.left() + 13;
        _chipTexts[i]->draw(&p, QPointF(x, chip.top() + (chip.height() - _chipTexts[i]->lineAt(0).height()) / 2 - 3));
    }
}

} // namespace velmora

/*
 * Supplies the frame and the text parts that the dashboard cards are built from. A
 * DashboardSectionWidget lays out its head once, then leaves an empty layout below it that the
 * owner fills through content(). The text() helper makes ordinary labels, while FittedText paints
 * its own line so that a long figure shrinks to the width it is given.
 */
#include "features/dashboard/view/widgets/dashboard_section_widget.h"

#include "ui/theme/app_styles.h"
#include "features/dashboard/view/texts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace velmora {

namespace DashboardT = dashboard_view_texts;

namespace dashboard_parts {

// Plain text is set because a QLabel otherwise guesses the format and could render markup found in
// the content. The label has no parent yet: the layout it is added to must belong to a widget for
// it to be owned.
QLabel *text(const QString &content, int pixelSize, int weight, QColor colour)
{
    auto *label = new QLabel(content);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setFamily(registerAppFonts());
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(argbHex(colour)));
    return label;
}

} // namespace dashboard_parts


FittedText::FittedText(const QString &text, int pixelSize, int weight, QColor colour, Qt::Alignment alignment, QWidget *parent)
    : QWidget(parent)
    , _text(text)
    , _colour(colour)
    , _alignment(alignment)
{
    _font.setFamily(registerAppFonts());
    _font.setPixelSize(pixelSize);
    _font.setWeight(QFont::Weight(weight));
    // The height is fixed from the full-size font, so a row keeps its height however far the text
    // shrinks. The width may go below the size hint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(QFontMetrics(_font).height());
}

// A repaint is enough to fit the new text, as paintEvent works out the font size afresh.
void FittedText::setText(const QString &text)
{
    _text = text;
    update();
}

QSize FittedText::sizeHint() const { return {QFontMetrics(_font).horizontalAdvance(_text), QFontMetrics(_font).height()}; }

// The small minimum width lets a layout squeeze the widget far below the text's natural width,
// which is what makes the shrinking happen.
QSize FittedText::minimumSizeHint() const { return {10, QFontMetrics(_font).height()}; }

// Scales a copy of the font by available over natural width and rounds down: at 17 pixels, a text
// 200 wide in a space of 100 is drawn at 8. The size stops at 6. As _font itself is untouched, a
// widget that grows again returns to the full size.
void FittedText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont font = _font;
    const int natural = QFontMetrics(font).horizontalAdvance(_text);
    if (natural > width() && natural > 0)
        font.setPixelSize(std::max(6, int(font.pixelSize() * qreal(width()) / natural)));
    p.setFont(font);
    p.setPen(_colour);
    // visualAlignment resolves leading and trailing for the widget's direction: in a right-to-left
    // layout AlignTrailing becomes the left edge.
    p.drawText(rect(), int(QStyle::visualAlignment(layoutDirection(), _alignment) | Qt::AlignVCenter), _text);
}

DashboardSectionWidget::DashboardSectionWidget(const QString &objectName, const QString &title, const QString &subtitle,
                                               const QString &icon, std::function<void()> details, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(objectName);
    setAttribute(Qt::WA_StyledBackground);
    // The selector carries the object name, so the card's border and radius do not reach frames
    // nested in it. The name is captured by value, which keeps the function usable after the
    // constructor's reference has gone.
    setThemedStyleSheet(this, [objectName] {
        return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 18px; }")
            .arg(objectName, argbHex(QColor::fromRgba(AppColors::card)), argbHex(QColor::fromRgba(AppColors::border)));
    });
    // No drop-shadow effect: it would redraw the whole card (the chart with it) for every
    // tooltip move. The border carries the card's edge.

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *tile = new QLabel;
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(icon, Qt::white, 22, 2.0));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(argbHex(QColor::fromRgba(AppColors::brand))));
    head->addWidget(tile, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *titleLabel = dashboard_parts::text(title, 15, 700, QColor::fromRgba(AppColors::textPrimary));
    titleLabel->setObjectName(objectName + QStringLiteral("-title"));
    titles->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto *sub = dashboard_parts::text(subtitle, 12, 400, QColor::fromRgba(AppColors::description));
        sub->setObjectName(objectName + QStringLiteral("-subtitle"));
        // With an ignored width hint a long subtitle cannot force the card wider; it gets the room
        // the title column has.
        sub->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        titles->addWidget(sub);
    }
    // The stretch gives the titles the spare width and pushes the details button to the end of the
    // row.
    head->addLayout(titles, 1);
    // An empty function, such as the nullptr the insights card passes, means no button.
    if (details) {
        auto *button = new QPushButton(DashboardT::kDetails);
        button->setObjectName(objectName + QStringLiteral("-details"));
        button->setCursor(Qt::PointingHandCursor);
        button->setFlat(true);
        // West-pointing, after the text in a right-to-left row.
        button->setLayoutDirection(Qt::LeftToRight);
        button->setIcon(AppIcons::icon(QStringLiteral("chevron_left"), QColor::fromRgba(AppColors::brand)));
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; font-weight: 600; padding: 4px 8px; }")
                                  .arg(argbHex(QColor::fromRgba(AppColors::brand))));
        // The lambda keeps its own copy of the action, which lives as long as the connection, and
        // drops the checked flag that clicked sends.
        connect(button, &QPushButton::clicked, this, [details] { details(); });
        head->addWidget(button, 0, Qt::AlignTop);
    }
    column->addLayout(head);
    // Added after the head, so whatever the owner puts in it appears below the title.
    _content = new QVBoxLayout;
    _content->setSpacing(12);
    column->addLayout(_content);
}

} // namespace velmora

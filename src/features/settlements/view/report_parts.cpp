/*
 * Makes the widgets the settlement pages share: a button with centred content, and small factories
 * for labels, cards and centred rows. ContentButton leaves the text of QPushButton empty and lays
 * a ring, an icon and a label over it; setContent and setLoading then switch what shows. The
 * factories return widgets without a parent, so the caller has to place them in a layout, through
 * which a parent takes ownership. text() makes the button label and the card titles, so a change
 * to its font or style reaches them all.
 */
#include "features/settlements/view/report_parts.h"

#include "core/utils/money.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace velmora {

ContentButton::ContentButton(const QString &objectName, const QString &icon, const QString &text, bool filled, int height,
                             QWidget *parent)
    : QPushButton(parent)
    , _colour(filled ? QColor(Qt::white) : QColor::fromRgba(AppColors::brand))
{
    setObjectName(objectName);
    setFixedHeight(height);
    setCursor(Qt::PointingHandCursor);
    const QString brand = QColor::fromRgba(AppColors::brand).name(QColor::HexArgb);
    if (filled) {
        setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: 12px; }"
                                     "QPushButton:disabled { background: %2; }")
                          .arg(brand, AppColors::withOpacity(AppColors::brand, 0.6).name(QColor::HexArgb)));
    } else {
        setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1; border-radius: 12px; }"
                                     "QPushButton:disabled { border-color: %2; }")
                          .arg(brand, QColor::fromRgba(AppColors::disabledText).name(QColor::HexArgb)));
    }
    // The two equal stretches at the ends of this row keep ring, icon and label together in the
    // middle; hidden parts take no room.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    row->addStretch(1);
    _ring = new CircularProgress(16, 2.5, _colour);
    _ring->hide();
    row->addWidget(_ring);
    _icon = new QLabel;
    // Mouse events pass through the icon, and the label below, to the button itself.
    _icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_icon);
    _text = settlement_parts::text(text, 14, 600, _colour);
    _text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_text);
    row->addStretch(1);
    // Runs after the icon and text labels exist, since setContent writes to both.
    setContent(icon, text);
    // The button's own text is empty, so assistive tools need the name set here.
    setAccessibleName(text);
}

void ContentButton::setContent(const QString &icon, const QString &text)
{
    _text->setText(text);
    // An empty icon name hides the icon label and leaves its old pixmap in place, unseen.
    _icon->setVisible(!icon.isEmpty());
    if (!icon.isEmpty())
        _icon->setPixmap(AppIcons::pixmap(icon, _colour, 20, 2.0));
}

void ContentButton::setLoading(bool loading)
{
    _ring->setVisible(loading);
    // Ending the loading state hides the ring but does not bring the icon back; that is done by
    // setContent with an icon name. Calling setContent with an icon after setLoading(true) would
    // show icon and ring together.
    if (loading)
        _icon->hide();
}

QString ContentButton::label() const { return _text->text(); }

} // namespace velmora

namespace velmora::settlement_parts {

// U+2066 opens a left-to-right isolate and U+2069 closes it, so the text neither reorders nor is
// reordered by the Persian around it.
QString isolated(const QString &text) { return QChar(0x2066) + text + QChar(0x2069); }

QString unsignedAmount(qint64 value)
{
    // Negating the lowest qint64 would overflow, so the highest one stands in for it.
    if (value == std::numeric_limits<qint64>::min())
        return formatGrouped(std::numeric_limits<qint64>::max());
    return formatGrouped(value < 0 ? -value : value);
}

QLabel *text(const QString &content, int pixelSize, int weight, QColor colour, bool wrap)
{
    auto *label = new QLabel(content);
    // Server text passes through here too; as plain text, any markup in it is shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    QFont font = label->font();
    font.setFamily(registerAppFonts());
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(argbHex(colour)));
    return label;
}

Card card(const QString &objectName, const QString &icon, const QString &title, const QString &subtitle)
{
    Card c;
    c.frame = new QFrame;
    c.frame->setObjectName(objectName);
    c.frame->setAttribute(Qt::WA_StyledBackground);
    // The name is copied into the lambda, which may run after the parameter is gone. The selector
    // needs it as well: QLabel is a QFrame, so a bare QFrame rule would draw this border around
    // the labels inside the card.
    setThemedStyleSheet(c.frame, [name = objectName] {
        return QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 16px; }")
            .arg(name, argbHex(QColor::fromRgba(AppColors::card)), argbHex(QColor::fromRgba(AppColors::border)));
    });
    auto *column = new QVBoxLayout(c.frame);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *tile = new QLabel;
    tile->setFixedSize(40, 40);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(AppIcons::pixmap(icon, QColor::fromRgba(AppColors::brand), 22, 2.0));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                            .arg(argbHex(AppColors::withOpacity(AppColors::brand, 0.1))));
    head->addWidget(tile, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(text(title, 15, 700, QColor::fromRgba(AppColors::textPrimary)));
    // Without a subtitle no label is added, so the title leaves no blank line below it.
    if (!subtitle.isEmpty())
        titles->addWidget(text(subtitle, 12, 400, QColor::fromRgba(AppColors::description), true));
    head->addLayout(titles, 1);
    column->addLayout(head);
    // Left empty for the caller to fill; it is nested in the frame's layout, so widgets added to
    // it become children of the frame.
    c.content = new QVBoxLayout;
    c.content->setSpacing(10);
    column->addLayout(c.content);
    return c;
}

QWidget *centred(QWidget *inner, int maxWidth)
{
    auto *holder = new QWidget;
    holder->setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    inner->setMaximumWidth(maxWidth);
    row->addStretch(1);
    // The large stretch gives `inner` nearly the whole row until it reaches its maximum; the outer
    // stretches then share the rest. With maxWidth 600, a row of 1000 leaves 200 on each side,
    // while a row of 400 is almost filled.
    row->addWidget(inner, 1000);
    row->addStretch(1);
    return holder;
}

} // namespace velmora::settlement_parts

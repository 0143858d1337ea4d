/*
 * Supplies the frame of a settings page: a top bar with a back button and title, a main button
 * that can show progress, and a bottom bar that holds a button. They only display and report
 * presses; navigation and saving are left to the page that uses them.
 */
#include "features/stores/view/store_schedule_controls.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace velmora {

SettingsPageBar::SettingsPageBar(const QString &title, const QString &prefix, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(prefix + QStringLiteral("-app-bar"));
    // A QWidget subclass paints its style sheet's background and border only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // Passed as a function, so the colours are read when it runs. It reads objectName() too, so
    // the name has to be set before; the id selector keeps the border off the child widgets.
    setThemedStyleSheet(this, [this] {
        return QStringLiteral("QWidget#%1 { background: %3; border-bottom: 1px solid %2; }")
            .arg(objectName(), QColor::fromRgba(AppColors::border).name(), QColor::fromRgba(AppColors::appBar).name());
    });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 16, 6);
    row->setSpacing(4);
    _back = new QToolButton;
    _back->setObjectName(prefix + QStringLiteral("-back"));
    _back->setAutoRaise(true);
    _back->setIconSize(QSize(22, 22));
    _back->setFixedSize(40, 40);
    // Points right: "back" in a right-to-left page.
    _back->setIcon(AppIcons::icon(QLatin1String(ScheduleIcons::arrowForward), AppColors::onAppBar));
    _back->setCursor(Qt::PointingHandCursor);
    row->addWidget(_back);
    auto *label = new QLabel(title);
    label->setObjectName(prefix + QStringLiteral("-title"));
    AppTextStyles::apply(label, AppTextStyles::title);
    row->addWidget(label, 1);
    // The 40 px button and the 6 px margins above and below need 52, which fits into 56.
    setFixedHeight(56);
    connect(_back, &QToolButton::clicked, this, &SettingsPageBar::backPressed);
}

IconProgressButton::IconProgressButton(const QString &label, const QString &iconName, QWidget *parent)
    : QPushButton(parent)
    , _icon(new QLabel)
    , _text(new QLabel(label))
    , _ring(new CircularProgress(18, 2.5, QColor::fromRgba(AppColors::onBrand)))
{
    AppButtonStyles::apply(this, AppButtonStyles::filled);
    setFixedHeight(52);
    setCursor(Qt::PointingHandCursor);
    // The text sits in a child label and the button's own text stays empty, so the accessible name
    // has to be set by hand.
    setAccessibleName(label);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    // With the stretch at the other end, this keeps the icon or ring and the text centred as a
    // group.
    row->addStretch(1);
    _icon->setPixmap(AppIcons::pixmap(iconName, QColor::fromRgba(AppColors::onBrand), 20, devicePixelRatioF()));
    _icon->setFixedSize(20, 20);
    for (QWidget *w : {static_cast<QWidget *>(_icon), static_cast<QWidget *>(_ring), static_cast<QWidget *>(_text)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    _text->setStyleSheet(QStringLiteral("color: %1; font-weight: 600; background: transparent;")
                             .arg(QColor::fromRgba(AppColors::onBrand).name()));
    row->addWidget(_icon);
    row->addWidget(_ring);
    row->addWidget(_text);
    row->addStretch(1);
    _ring->hide();
}

// The ring takes the icon's place in the row while the text stays. Only the look changes: the
// button is not disabled here, so that is up to the caller.
void IconProgressButton::setBusy(bool busy)
{
    _busy = busy;
    _icon->setVisible(!busy);
    _ring->setVisible(busy);
}

QString IconProgressButton::label() const
{
    return _text->text();
}

// The layout moves the button into the bar, which then owns it. The bar itself is returned without
// a parent, so the caller has to place it.
QWidget *bottomButtonBar(QWidget *button, const QString &objectName)
{
    auto *bar = new QWidget;
    bar->setObjectName(objectName);
    bar->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(bar, [bar, objectName] {
        return QStringLiteral("QWidget#%1 { background: %3; border-top: 1px solid %2; }")
            .arg(objectName, QColor::fromRgba(AppColors::border).name(), QColor::fromRgba(AppColors::card).name());
    });
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 12);
    row->addWidget(button);
    return bar;
}

} // namespace velmora

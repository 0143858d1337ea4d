/*
 * Draws the round button and switches it between its icon and a progress ring. setLoading stores
 * the flag first, because _refreshIcon reads it to decide between an empty icon and a drawn one. A
 * change of layout direction runs _refreshIcon again, so the icon fits the new direction without
 * the screen's help.
 */
#include "features/auth/view/auth_fab.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/widgets/circular_progress.h"

#include <QEvent>

namespace velmora {
namespace {
constexpr int kSize = 56;
constexpr int kRing = 14;
} // namespace

AuthFab::AuthFab(const QString &iconName, bool mirrored, QWidget *parent)
    : QPushButton(parent)
    , _iconName(iconName)
    , _mirrored(mirrored)
    , _ring(new CircularProgress(kRing, 2.0, QColor::fromRgba(AppColors::onBrand), this))
{
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(24, 24));
    // The radius is half the side, 56 / 2 = 28, which turns the square into a circle.
    setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: %2px; outline: none; }"
                                 "QPushButton:hover { background: %3; }"
                                 "QPushButton[keyboardFocus=\"true\"] { border: 2px solid %4; }")
                      .arg(QColor::fromRgba(AppColors::brand).name())
                      .arg(kSize / 2)
                      .arg(QColor::fromRgba(AppColors::brand).darker(108).name())
                      .arg(QColor::fromRgba(AppColors::brand).darker(140).name()));
    _ring->hide();
    _refreshIcon();
}

void AuthFab::setLoading(bool loading)
{
    if (_loading == loading)
        return;
    _loading = loading;
    setEnabled(!loading);
    _ring->setVisible(loading);
    _refreshIcon();
}

void AuthFab::_refreshIcon()
{
    if (_loading) {
        setIcon(QIcon());
        return;
    }
    // An icon that is not mirrored is drawn as left-to-right whatever the layout, so a check mark
    // never flips.
    setIcon(QIcon(AppIcons::readingPixmap(_iconName, QColor::fromRgba(AppColors::onBrand), 24, devicePixelRatioF(),
                                          _mirrored ? layoutDirection() : Qt::LeftToRight)));
}

void AuthFab::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // Centres the ring by hand, as no layout holds it: (56 - 14) / 2 = 21 from the left and the
    // top.
    _ring->move((width() - kRing) / 2, (height() - kRing) / 2);
}

void AuthFab::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        _refreshIcon();
}

} // namespace velmora

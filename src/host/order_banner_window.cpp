/*
 * Builds the banner's widgets once, refills its texts for each order and reports the owner's
 * clicks as signals. A left release on the window emits clicked, while the close button takes its
 * own mouse events and is passed on as closeRequested. Nothing here hides the window or knows the
 * order; that is left to whoever is connected.
 */
#include "host/order_banner_window.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/widgets/labels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {
namespace {

constexpr int kWidth = 360;

} // namespace

OrderBannerWindow::OrderBannerWindow(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("order-banner"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setLayoutDirection(Qt::RightToLeft);
    setCursor(Qt::PointingHandCursor);
    setFixedWidth(kWidth);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("order-banner-frame"));
    // The selector names the frame's object, so the border does not spread to the labels inside,
    // which are QFrames too.
    frame->setStyleSheet(QStringLiteral("#order-banner-frame { background: %1; border: 1px solid %2; border-right: 6px solid %3; }")
                             .arg(QColor::fromRgba(AppColors::background).name(), QColor::fromRgba(AppColors::border).name(),
                                  QColor::fromRgba(AppColors::brand).name()));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 12, 10, 14);
    row->setSpacing(12);
    // In a right-to-left layout the first item added sits at the right: icon, texts, then the
    // close button at the left.
    row->addWidget(iconLabel(QStringLiteral("storefront"), QColor::fromRgba(AppColors::brand), 32), 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    _title = plainTextLabel(QString(), AppTextStyles::title);
    _title->setObjectName(QStringLiteral("order-banner-title"));
    _storeName = plainTextLabel(QString(), AppTextStyles::label);
    _storeName->setObjectName(QStringLiteral("order-banner-store"));
    _body = plainTextLabel(QString(), AppTextStyles::body);
    _body->setObjectName(QStringLiteral("order-banner-body"));
    texts->addWidget(_title);
    texts->addWidget(_storeName);
    texts->addWidget(_body);
    row->addLayout(texts, 1);

    _close = new QToolButton(frame);
    _close->setObjectName(QStringLiteral("order-banner-close"));
    _close->setIcon(AppIcons::icon(QString::fromLatin1(AppIcons::close), QColor::fromRgba(AppColors::description)));
    _close->setIconSize(QSize(18, 18));
    _close->setAutoRaise(true);
    _close->setFocusPolicy(Qt::NoFocus);
    _close->setCursor(Qt::ArrowCursor);
    row->addWidget(_close, 0, Qt::AlignTop);
    connect(_close, &QToolButton::clicked, this, &OrderBannerWindow::closeRequested);
}

void OrderBannerWindow::setTexts(const QString &title, const QString &storeName, const QString &body)
{
    _title->setText(title);
    _storeName->setText(storeName);
    // A hidden label takes no room in the layout, so an empty store name leaves no gap between
    // title and body.
    _storeName->setVisible(!storeName.isEmpty());
    _body->setText(body);
    adjustSize();
}

void OrderBannerWindow::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed, even outside it: a press dragged to x =
    // 400 on the 360 wide banner is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QWidget::mouseReleaseEvent(event);
}

} // namespace velmora

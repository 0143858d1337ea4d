/*
 * Builds the fixed-height bar of a page as a row of back button, title and optional refresh
 * button. The back button runs the callback it was given, whereas the refresh button is only
 * created here: the caller gets its pointer and connects it. The bar is returned without a parent,
 * so the caller has to place it in a layout or own it.
 */
#include "ui/widgets/page_app_bar.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace velmora {
namespace {

QToolButton *barButton(const QString &objectName, const QString &icon)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(AppIcons::icon(icon, AppColors::onAppBar));
    return button;
}

} // namespace

QWidget *pageAppBar(const QString &objectPrefix, const QString &title, std::function<void()> back,
                    QToolButton **refresh, const QString &refreshTip)
{
    auto *bar = new QFrame;
    bar->setObjectName(objectPrefix + QStringLiteral("-app-bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // The rule names this one frame, so the border and background do not spread to child widgets
    // such as the title, which is a QFrame too. The lambda holds its own copy of the name.
    setThemedStyleSheet(bar, [name = bar->objectName()] {
        return QStringLiteral("QFrame#%1 { background: %2; border-bottom: 1px solid %3; }")
            .arg(name, cssColour(AppColors::appBar), cssColour(AppColors::border));
    });
    // 56 is the 40 pixel button plus the row's margins of 8 above and below.
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 16, 8);
    row->setSpacing(8);
    QToolButton *backButton = barButton(objectPrefix + QStringLiteral("-back"), QStringLiteral("arrow_forward"));
    // The callback moves into the connection and lives as long as the button; an empty one makes
    // the click do nothing.
    QObject::connect(backButton, &QToolButton::clicked, backButton, [back = std::move(back)] {
        if (back)
            back();
    });
    row->addWidget(backButton);
    auto *label = new QLabel(title);
    label->setObjectName(objectPrefix + QStringLiteral("-title"));
    label->setTextFormat(Qt::PlainText);
    AppTextStyles::apply(label, AppTextStyles::title);
    row->addWidget(label, 1);
    if (refresh) {
        QToolButton *button = barButton(objectPrefix + QStringLiteral("-refresh"), QStringLiteral("refresh"));
        setPlainToolTip(button, refreshTip);
        row->addWidget(button);
        *refresh = button;
    }
    return bar;
}

} // namespace velmora

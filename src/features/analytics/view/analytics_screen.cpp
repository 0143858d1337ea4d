/*
 * Builds a page with one centred, styled title in a vertical layout, with object names set on both
 * the page and the label.
 */
#include "features/analytics/view/analytics_screen.h"

#include "ui/theme/app_styles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

AnalyticsScreen::AnalyticsScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("analytics-screen"));
    auto *column = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("آمار و ارقام"));
    label->setObjectName(QStringLiteral("analytics-title"));
    label->setAlignment(Qt::AlignCenter);
    AppTextStyles::apply(label, AppTextStyles::title);
    // Adding the label to the screen's layout makes the screen its parent, which then deletes it.
    column->addWidget(label);
}

} // namespace velmora

/*
 * Stacks a progress ring and a waiting text in one column, built once in the constructor with
 * nothing to update later.
 */
#include "ui/widgets/my_loading.h"

#include "ui/theme/app_styles.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/texts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

MyLoading::MyLoading(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("my-loading"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(10);
    // Equal stretches here and at the end share the spare height, which keeps the pair centred
    // vertically.
    column->addStretch(1);
    column->addWidget(new CircularProgress(20), 0, Qt::AlignHCenter);
    auto *text = new QLabel(kit_texts::wait);
    text->setObjectName(QStringLiteral("my-loading-text"));
    AppTextStyles::apply(text, AppTextStyles::body);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

} // namespace velmora

/*
 * Stacks a title, a description and one replaceable content widget in a styled frame. The
 * constructor adds the two texts first and hands the content to `setChild`, which appends it, so
 * it stands last.
 */
#include "ui/widgets/section_form_widget.h"

#include "ui/theme/app_styles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

SectionFormWidget::SectionFormWidget(const QString &title, const QString &description, QWidget *child,
                                     QWidget *parent)
    : QFrame(parent)
    , _column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("section-form"));
    AppDecorations::apply(this, AppDecorations::box);
    _column->setContentsMargins(16, 16, 16, 16);
    _column->setSpacing(0);

    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("section-form-title"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    AppTextStyles::apply(titleLabel, AppTextStyles::label);
    _column->addWidget(titleLabel);
    _column->addSpacing(4);

    auto *descriptionLabel = new QLabel(description);
    descriptionLabel->setObjectName(QStringLiteral("section-form-description"));
    descriptionLabel->setTextFormat(Qt::PlainText);
    descriptionLabel->setWordWrap(true);
    AppTextStyles::apply(descriptionLabel, AppTextStyles::description);
    _column->addWidget(descriptionLabel);
    _column->addSpacing(12);

    setChild(child);
}

void SectionFormWidget::setChild(QWidget *child)
{
    // Without this, passing the current child again would schedule the deletion of the very widget
    // being kept.
    if (_child == child)
        return;
    if (_child) {
        _column->removeWidget(_child);
        // Deleted once control is back in the event loop, so a signal handler of the old child may
        // replace it. A null `child` just leaves the place empty.
        _child->deleteLater();
    }
    _child = child;
    if (_child)
        _column->addWidget(_child);
}

} // namespace velmora

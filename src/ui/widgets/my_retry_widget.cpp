/*
 * Builds a vertically centred column of picture, title, message and button from the options, with
 * a default for the picture and each text left empty. Everything is set up in the constructor;
 * after that, a click on the button calls the caller's `onRetry`.
 */
#include "ui/widgets/my_retry_widget.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_styles.h"
#include "ui/widgets/texts.h"

#include <QLabel>
#include <QPushButton>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace velmora {

MyRetryWidget::MyRetryWidget(RetryWidgetOptions o, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("my-retry-widget"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addStretch(1);

    auto *picture = new QSvgWidget(o.image.isEmpty() ? QStringLiteral(":/assets/icons/error.svg") : o.image);
    picture->setObjectName(QStringLiteral("my-retry-image"));
    const QSize natural = picture->sizeHint().isValid() ? picture->sizeHint() : QSize(200, 150);
    // Fixed so that a short column cannot squeeze the picture below its natural size.
    picture->setFixedSize(natural);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(8);

    auto *title = new QLabel(o.title.isEmpty() ? kit_texts::retryTitle : o.title);
    title->setObjectName(QStringLiteral("my-retry-title"));
    // Plain text, so markup in a caller's string shows as typed instead of being rendered.
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    AppTextStyles::apply(title, AppTextStyles::title);
    column->addWidget(title);
    column->addSpacing(5);

    auto *message = new QLabel(o.message.isEmpty() ? kit_texts::retryMessage : o.message);
    message->setObjectName(QStringLiteral("my-retry-message"));
    message->setTextFormat(Qt::PlainText);
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    message->setContentsMargins(10, 0, 10, 0);
    AppTextStyles::apply(message, AppTextStyles::description);
    column->addWidget(message);
    column->addSpacing(16);

    auto *button = new QPushButton(o.buttonText.isEmpty() ? kit_texts::retry : o.buttonText);
    button->setObjectName(QStringLiteral("my-retry-button"));
    AppButtonStyles::apply(button, AppButtonStyles::primary);
    button->setFixedHeight(55);
    button->setMinimumWidth(140);
    // Calling an empty std::function throws, so without `onRetry` the button is disabled and
    // nothing is connected.
    button->setEnabled(bool(o.onRetry));
    // The lambda keeps its own copy of the callback, since `o` is gone once the constructor
    // returns.
    if (o.onRetry)
        connect(button, &QPushButton::clicked, this, [retry = o.onRetry] { retry(); });
    column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

} // namespace velmora

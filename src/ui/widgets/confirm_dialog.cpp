/*
 * Builds a message box with a title and one or two buttons, and turns the way it closes into a
 * bool for the waiting coroutine. ConfirmDialog::show has buildContent make the widgets, hands
 * them to a ModalSurface and suspends on its result. Each button closes the surface with its own
 * answer, and that value is what the coroutine resumes with.
 */
#include "ui/widgets/confirm_dialog.h"

#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/widgets/fitted_scroll_area.h"
#include "ui/widgets/modal_surface.h"
#include "ui/widgets/texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Runs before the surface exists, so the buttons cannot hold a pointer to it: each passes itself
// to ModalSurface::closeWith instead.
QWidget *buildContent(const QString &message, const QString &title, const ConfirmDialogOptions &o)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("confirm-dialog"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *icon = new QLabel;
    icon->setObjectName(QStringLiteral("confirm-dialog-icon"));
    icon->setFixedWidth(20);
    const QIcon glyph = o.icon.isNull() ? AppIcons::icon(AppIcons::warningAmber, AppColors::textPrimary)
                                        : o.icon;
    icon->setPixmap(glyph.pixmap(QSize(20, 20), content->devicePixelRatioF()));
    header->addWidget(icon, 0, Qt::AlignVCenter);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("confirm-dialog-title"));
    // Plain text, so a title holding something like <b> shows those characters instead of being
    // read as markup.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    AppTextStyles::apply(titleLabel, AppTextStyles::title);
    header->addWidget(titleLabel, 1);
    column->addLayout(header);

    // Long messages scroll inside the dialog rather than push the buttons off the window.
    auto *messageLabel = new QLabel(message);
    messageLabel->setObjectName(QStringLiteral("confirm-dialog-message"));
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);
    messageLabel->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    AppTextStyles::apply(messageLabel, AppTextStyles::body);
    // The stretch of 1 gives spare height to the message; the header and the buttons keep theirs.
    column->addWidget(new FittedScrollArea(messageLabel), 1);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(5);
    actions->addStretch(1);
    if (o.showCancel) {
        auto *cancel = new QPushButton(o.cancelText.isEmpty() ? kit_texts::cancel : o.cancelText);
        cancel->setObjectName(QStringLiteral("confirm-dialog-cancel"));
        AppButtonStyles::apply(cancel, AppButtonStyles::text);
        cancel->setFixedSize(90, 55);
        actions->addWidget(cancel);
        QObject::connect(cancel, &QPushButton::clicked, cancel, [cancel] { ModalSurface::closeWith(cancel, false); });
    }
    auto *confirm = new QPushButton(o.confirmText.isEmpty() ? kit_texts::confirm : o.confirmText);
    confirm->setObjectName(QStringLiteral("confirm-dialog-confirm"));
    AppButtonStyles::apply(confirm, o.destructive ? AppButtonStyles::filledRed : AppButtonStyles::primary);
    confirm->setFixedHeight(55);
    confirm->setMinimumWidth(90);
    confirm->setDefault(true);
    actions->addWidget(confirm);
    QObject::connect(confirm, &QPushButton::clicked, confirm, [confirm] { ModalSurface::closeWith(confirm, true); });
    column->addLayout(actions);
    return content;
}

} // namespace

// The texts and options are taken by value because a coroutine keeps its parameters across the
// suspension, while references to a caller's temporaries could dangle.
QCoro::Task<bool> ConfirmDialog::show(QWidget *context, QString message, QString title, ConfirmDialogOptions options)
{
    ModalOptions modal;
    modal.form = ModalForm::dialog;
    modal.barrierDismissible = options.barrierDismissible;
    modal.dialogWidth = 400;
    modal.objectName = QStringLiteral("confirm-dialog-surface");
    ModalSurface *surface = ModalSurface::open(context, buildContent(message, title, options), modal);
    // Without a surface there is nothing to wait for, and the answer is the same as a refusal.
    if (!surface)
        co_return false;
    // An invalid QVariant converts to false, so a close that carries no value counts as not
    // confirmed.
    const QVariant result = co_await surface->result();
    co_return result.toBool();
}

} // namespace velmora

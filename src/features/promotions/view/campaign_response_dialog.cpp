// The dialog that asks the owner to confirm a response to a campaign invitation.

#include "features/promotions/view/campaign_widgets.h"

#include "features/promotions/domain/campaign_format.h"
#include "features/promotions/domain/campaign_texts.h"
#include "features/promotions/view/campaign_widget_parts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/modal_surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

// Puts the text into a campaignText label and awaits the other overload. A QLabel pointer converts
// to QWidget * and not to QString, so the call below can't come back here.
QCoro::Task<std::optional<bool>> CampaignResponseDialog::show(QWidget *context, QString title, QString body,
                                                              QString confirmLabel, bool destructive)
{
    QLabel *text = campaignText(body, false, 14);
    co_return co_await show(context, std::move(title), text, std::move(confirmLabel), destructive);
}

// Builds the whole content first, opens it on a ModalSurface and suspends until that surface has a
// result. The strings are taken by value, so the coroutine holds its own copies.
QCoro::Task<std::optional<bool>> CampaignResponseDialog::show(QWidget *context, QString title, QWidget *body,
                                                              QString confirmLabel, bool destructive)
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("campaign-response-content"));
    content->setLayoutDirection(Qt::RightToLeft);
    content->setMaximumWidth(440);
    QVBoxLayout *outer = campaign_parts::column(content, 12, 0);

    auto *band = new QFrame;
    band->setObjectName(QStringLiteral("campaign-response-band"));
    band->setAttribute(Qt::WA_StyledBackground);
    // The selector by name keeps the gradient off the emblem and the close button inside the band.
    // The 16px corners match dialogRadius below; change the two together.
    band->setStyleSheet(QStringLiteral("#campaign-response-band { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                       " stop:0 %1, stop:1 transparent); border-top-left-radius: 16px; border-top-right-radius: 16px; }")
                            .arg(promotionRgba(kCampaignBrand, 0.09)));
    auto *bandLayout = new QGridLayout(band);
    bandLayout->setContentsMargins(12, 12, 12, 8);
    // The emblem and the close button share cell 0, 0, so the button takes no room and the emblem
    // stays in the middle. The button is added second and therefore lies on top.
    bandLayout->addWidget(campaignInvitationEmblem(destructive ? QStringLiteral("description") : QStringLiteral("handshake")),
                          0, 0, Qt::AlignCenter);
    QToolButton *closer = campaign_parts::closeButton(campaign_texts::close);
    closer->setObjectName(QStringLiteral("campaign-response-close"));
    // Qt mirrors AlignLeft in a right-to-left widget, so this is the leading edge, on the right.
    bandLayout->addWidget(closer, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    outer->addWidget(band);

    auto *inner = new QWidget;
    QVBoxLayout *l = campaign_parts::column(inner, 12, 0);
    l->setContentsMargins(20, 0, 20, 16);
    QLabel *heading = campaignText(title, false, 16, true);
    heading->setAlignment(Qt::AlignCenter);
    l->addWidget(heading);
    // The layout hands the body to `inner`, so it is deleted with the content and the caller must
    // not delete it.
    l->addWidget(body);
    auto *confirm = new QPushButton(confirmLabel);
    confirm->setObjectName(QStringLiteral("campaign-response-confirm"));
    const QRgb fill = destructive ? QRgb(AppColors::error) : kCampaignBrand;
    confirm->setMinimumHeight(48);
    confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 14px;"
                                          " font-weight: 600; }").arg(promotionHex(fill)));
    l->addWidget(confirm);
    auto *cancelButton = new QPushButton(campaign_texts::cancel);
    cancelButton->setObjectName(QStringLiteral("campaign-response-cancel"));
    cancelButton->setFlat(true);
    cancelButton->setMinimumHeight(40);
    AppButtonStyles::apply(cancelButton, AppButtonStyles::text);
    l->addWidget(cancelButton);

    // The band stays in place while the heading, the body and both buttons scroll below it.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll, 1);

    // The lambdas pass the content because the surface doesn't exist yet. With the content as
    // context too, the connections end when it is deleted.
    QObject::connect(confirm, &QPushButton::clicked, content, [content] { ModalSurface::closeWith(content, true); });
    QObject::connect(cancelButton, &QPushButton::clicked, content, [content] { ModalSurface::closeWith(content, false); });
    QObject::connect(closer, &QToolButton::clicked, content, [content] { ModalSurface::closeWith(content, false); });

    ModalOptions options;
    options.form = ModalForm::adaptive;
    options.wideBreakpoint = kWideBreakpoint;
    options.dialogWidth = 440;
    options.dialogRadius = 16;
    options.sheetMaxHeightFactor = 0.85;
    ModalSurface *surface = ModalSurface::open(context, content, options);
    if (!surface)
        co_return std::nullopt;
    // The form is adaptive, so it can be read only once the surface is open.
    const bool sheet = surface->currentForm() == ModalForm::bottomSheet;
    surface->setObjectName(sheet ? QStringLiteral("campaign-response-bottom-sheet") : QStringLiteral("campaign-response-dialog"));
    const QVariant result = co_await surface->result();
    // An invalid QVariant would also read as false, so this test comes first and keeps a dismissal
    // apart from a refusal.
    if (!result.isValid())
        co_return std::nullopt;
    co_return result.toBool();
}

} // namespace velmora

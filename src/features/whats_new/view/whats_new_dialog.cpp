/*
 * Builds the release notes dialog and decides at start-up whether to open it. showWhatsNewIfNeeded
 * gets the build number, lets WhatsNewService claim the release, and only then opens the dialog
 * through WhatsNewDialog::show, which resumes when the surface delivers its result. The awaits
 * make the order important: the context widget may disappear meanwhile, while the version service,
 * store, logger and release are used by reference or plain pointer and must outlive the task.
 */
#include "features/whats_new/view/whats_new_dialog.h"

#include "core/services/logging/logger_service.h"
#include "core/services/windows_update/version_service.h"
#include "features/whats_new/data/secure_whats_new_storage.h"
#include "features/whats_new/data/whats_new_service.h"
#include "features/whats_new/domain/whats_new_texts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/fitted_scroll_area.h"
#include "ui/widgets/modal_surface.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The colour is written as #AARRGGBB, so a role with transparency keeps it. Plain text format
// shows any markup in the notes literally.
QLabel *text(const QString &value, int pixelSize, AppColors::Role colour, int weight, Qt::Alignment align)
{
    auto *label = new QLabel(value);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(align);
    setThemedStyleSheet(label, [pixelSize, colour, weight] {
        return QStringLiteral("QLabel { font-size: %1px; color: %2; font-weight: %3; background: transparent; }")
            .arg(pixelSize)
            .arg(QColor::fromRgba(colour).name(QColor::HexArgb))
            .arg(weight);
    });
    return label;
}

// One item: its icon in a light grey box, then its title and body.
QWidget *releaseItem(const WhatsNewItem &item, int index)
{
    auto *row = new QWidget;
    // The index makes each row's object name unique: whats-new-item-0, whats-new-item-1 and so on.
    row->setObjectName(QStringLiteral("whats-new-item-%1").arg(index));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *box = new QLabel;
    box->setFixedSize(42, 42);
    box->setAlignment(Qt::AlignCenter);
    setThemedStyleSheet(box, [] { return QStringLiteral("QLabel { background: %1; border-radius: 12px; }").arg(QColor::fromRgba(AppColors::surface).name()); });
    box->setPixmap(AppIcons::pixmap(item.icon, QColor::fromRgba(AppColors::brand), 22, 2.0));
    // Pinned to the top, so the icon stays beside the title when the body wraps over several
    // lines.
    layout->addWidget(box, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(text(item.title, 13, AppColors::textPrimary, 600, Qt::AlignLeading | Qt::AlignVCenter));
    texts->addWidget(text(item.body, 12, AppColors::description, 400, Qt::AlignLeading | Qt::AlignVCenter));
    // The stretch gives the texts all the width the 42 pixel box leaves.
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

// Copies the texts into labels, so the release is not needed once the constructor returns.
WhatsNewDialog::WhatsNewDialog(const WhatsNewRelease &release, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("whats-new-dialog"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(22, 24, 22, 20);
    // No automatic spacing: the gaps are exactly those added by hand below.
    column->setSpacing(0);

    auto *badge = new QLabel;
    badge->setObjectName(QStringLiteral("whats-new-badge"));
    badge->setFixedSize(64, 64);
    badge->setAlignment(Qt::AlignCenter);
    // A radius of half the 64 pixel side makes a circle, and the HexArgb form carries the 12
    // percent opacity.
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 32px; }")
                             .arg(AppColors::withOpacity(AppColors::brand, 0.12).name(QColor::HexArgb)));
    badge->setPixmap(AppIcons::pixmap(QStringLiteral("auto_awesome"), QColor::fromRgba(AppColors::brand), 32, 2.0));
    column->addWidget(badge, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    auto *title = text(release.title, 20, AppColors::textPrimary, 700, Qt::AlignCenter);
    title->setObjectName(QStringLiteral("whats-new-title"));
    column->addWidget(title);
    column->addSpacing(6);
    auto *subtitle = text(release.subtitle, 12, AppColors::description, 400, Qt::AlignCenter);
    subtitle->setObjectName(QStringLiteral("whats-new-subtitle"));
    column->addWidget(subtitle);
    column->addSpacing(20);
    for (int i = 0; i < release.items.size(); ++i) {
        column->addWidget(releaseItem(release.items[i], i));
        // The last row's 14 and the 6 after the loop make a gap of 20 above the button, the same
        // as under the subtitle.
        column->addSpacing(14);
    }
    column->addSpacing(6);
    auto *ok = new QPushButton(whats_new_texts::kGotIt);
    ok->setObjectName(QStringLiteral("whats-new-ok"));
    AppButtonStyles::apply(ok, AppButtonStyles::filled);
    ok->setFixedHeight(48);
    ok->setCursor(Qt::PointingHandCursor);
    // Closing with a value completes the surface's result, which show is waiting for.
    connect(ok, &QPushButton::clicked, this, [this] { ModalSurface::closeWith(this, true); });
    column->addWidget(ok);

    auto *scroll = new FittedScrollArea(content);
    // Transparent (the scroll area paints its content otherwise), so the rounded corners show.
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    // Set again once the content is in the scroll area, because QScrollArea turns this flag on for
    // a widget it takes in.
    content->setAutoFillBackground(false);
    outer->addWidget(scroll);
}

QCoro::Task<void> WhatsNewDialog::show(QWidget *context, const WhatsNewRelease &release)
{
    // closeOnEscape is not set here, so the default of ModalOptions applies.
    ModalOptions options;
    options.form = ModalForm::dialog;
    options.barrierDismissible = false;
    options.dialogRadius = 20;
    options.dialogInsets = QMargins(20, 24, 20, 24);
    const QWidget *window = context ? context->window() : nullptr;
    // Leaves the 20 pixel inset free on both sides and stays within 1 to 520: a window 1280 wide
    // gives 520, one of 400 gives 360, and one of 30 would give -10 and is raised to 1. Without a
    // context it is 520.
    options.dialogWidth = std::max(1, std::min(520, window ? window->width() - 40 : 520));
    options.objectName = QStringLiteral("whats-new-surface");
    ModalSurface *surface = ModalSurface::open(context, new WhatsNewDialog(release), options);
    // Without a surface there is no result to wait for.
    if (!surface)
        co_return;
    co_await surface->result();
}

QCoro::Task<bool> showWhatsNewIfNeeded(QWidget *context, const VersionService &version, SecureStore &store,
                                       LoggerService *logger, const WhatsNewRelease &release)
{
    // Guards the widget across the awaits below; the raw pointer is not used after this.
    QPointer<QWidget> shown(context);
    const int build = co_await version.getBuildNumber();
    // Both objects live in the coroutine's frame, so they stay valid while claim is suspended.
    SecureWhatsNewStorage storage(store);
    WhatsNewService service(storage, release);
    bool due = false;
    try {
        due = co_await service.claim(build, false);
    } catch (const std::exception &e) {
        // Notes that cannot be remembered are not shown: they would come back at every start.
        const QString message = QStringLiteral("release notes skipped: ") + QString::fromUtf8(e.what());
        qWarning().noquote() << message;
        if (logger)
            logger->w(message, QStringLiteral("whats_new.claim-failed"));
        // False tells the caller that no notes were shown, the same answer as for notes that are
        // not due.
        co_return false;
    } catch (...) {
        // Catches what does not derive from std::exception; there is no message to quote, so the
        // text is fixed.
        qWarning().noquote() << "release notes skipped: the encrypted store failed";
        if (logger)
            logger->w(QStringLiteral("release notes skipped: the encrypted store failed"), QStringLiteral("whats_new.claim-failed"));
        co_return false;
    }
    // The context may have been destroyed while the store was working, and then there is no window
    // to show the notes over.
    if (!due || !shown)
        co_return false;
    // Waits for the dialog to close, so the caller's next step does not start underneath it.
    co_await WhatsNewDialog::show(shown, release);
    co_return true;
}

} // namespace velmora

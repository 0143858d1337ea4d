/*
 * Shows a picked picture under a crop frame and writes the chosen part of it to a file. The first
 * show starts a decode of a reduced preview on a worker, and the stack then moves from its spinner
 * to the crop control or to the failure text. The control holds the turns and the frame; a confirm
 * reads them and crops the source file itself, not the preview. A written file leaves through the
 * finished signal with its path, and going back leaves through the same signal with none. Both
 * coroutines watch the page through a QPointer, because it may be deleted while they wait.
 */
#include "features/products/view/product_image_crop_screen.h"

#include "core/async/fire_and_forget.h"
#include "core/async/workers.h"
#include "features/products/data/product_image_cropper.h"
#include "features/products/view/texts.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/crop_control.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/my_snack_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace velmora {
namespace ProductsT = products_view_texts;

namespace {

// The preview's longer side: enough for any window the page is shown in.
constexpr int kPreviewSide = 1600;
constexpr auto kFailureDuration = std::chrono::milliseconds(4000);

// A null image is the sign of failure that _load tests. The sourceSize is the full picture's size
// in pixels, not the preview's, and is filled in only together with an image.
struct Preview {
    QImage image;
    QSize sourceSize;
};

// Decodes the picture upright at about the preview's size, asked of the decoder
// before it reads: a large picture of any format fits Qt's allocation limit.
// Runs on a worker.
Preview decodePreview(QString path)
{
    Preview out;
    // No readable size, or one without area, ends here with a null image. That also keeps the
    // division below away from zero.
    const std::optional<QSize> size = pixelSize(path);
    if (!size || size->isEmpty())
        return out;
    const int longer = std::max(size->width(), size->height());
    // The factor is capped at 1, so a small picture is not enlarged: 4000 by 3000 gives 1600 /
    // 4000 = 0.4, a preview of about 1600 by 1200, while 800 by 600 would give 2.0 and is read at
    // 1.0.
    out.image = decodeScaled(path, std::min(1.0, double(kPreviewSide) / longer), ProductImageLimits{});
    if (!out.image.isNull())
        out.sourceSize = *size;
    return out;
}

// Makes a button without a parent; the layout it is added to gives it one. The 24 pixel radius is
// half of the fixed 48 pixel side, which makes the square a circle, so the two must change
// together.
QToolButton *roundButton(const QString &icon, const QString &tooltip, const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    setPlainToolTip(button, tooltip);
    button->setIcon(AppIcons::icon(icon, QColor::fromRgba(AppColors::onBrand)));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(48, 48);
    button->setCursor(Qt::PointingHandCursor);
    setThemedStyleSheet(button, [] {
        return QStringLiteral("QToolButton { background: %1; border: none; border-radius: 24px; }"
                              "QToolButton:disabled { background: %2; }")
            .arg(QColor::fromRgba(AppColors::brand).name(),
                 AppColors::withOpacity(AppColors::brand, 0.5).name(QColor::HexArgb));
    });
    return button;
}

} // namespace

ProductImageCropScreen::ProductImageCropScreen(QString sourcePath, QString folder, QWidget *parent)
    : QWidget(parent)
    , _sourcePath(std::move(sourcePath))
    , _folder(std::move(folder))
{
    setObjectName(QStringLiteral("product-image-crop-screen"));
    setAttribute(Qt::WA_StyledBackground);
    // The page can hold the focus itself, by click or by Tab, so keyPressEvent hears Esc even when
    // no button is focused.
    setFocusPolicy(Qt::StrongFocus);
    setThemedStyleSheet(this, [] {
        return QStringLiteral("QWidget#product-image-crop-screen { background: %1; }")
            .arg(QColor::fromRgba(AppColors::page).name());
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("crop-app-bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(bar, [] {
        return QStringLiteral("QFrame#crop-app-bar { background: %1; border-bottom: 1px solid %2; }")
            .arg(QColor::fromRgba(AppColors::appBar).name(), QColor::fromRgba(AppColors::border).name());
    });
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 6, 16, 6);
    auto *backButton = new QToolButton;
    backButton->setObjectName(QStringLiteral("crop-back-button"));
    setPlainToolTip(backButton, ProductsT::kBack);
    backButton->setIcon(AppIcons::icon(QStringLiteral("arrow_forward"), AppColors::onAppBar));
    backButton->setAutoRaise(true);
    connect(backButton, &QToolButton::clicked, this, [this] { back(); });
    barRow->addWidget(backButton);
    auto *title = plainTextLabel(ProductsT::kCropTitle, AppTextStyles::title, false);
    barRow->addWidget(title, 1);
    column->addWidget(bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 16);
    body->setSpacing(12);
    auto *hint = plainTextLabel(ProductsT::kCropHint, AppTextStyles::description, true);
    hint->setAlignment(Qt::AlignCenter);
    body->addWidget(hint);

    // The order in which the pages are added is a contract with _load, which picks them by number:
    // 0 is the spinner, 1 the crop control, 2 the failure text. The first page added is the one
    // shown at the start.
    _imageStack = new QStackedWidget;
    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new CircularProgress(32, 3, QColor::fromRgba(AppColors::brand)), 0, Qt::AlignCenter);
    _imageStack->addWidget(loading);
    _control = new CropControl;
    _imageStack->addWidget(_control);
    // The failure stands on the dark picture area: light text, and an icon above it.
    auto *failedPage = new QWidget;
    auto *failedColumn = new QVBoxLayout(failedPage);
    failedColumn->setContentsMargins(24, 24, 24, 24);
    failedColumn->setSpacing(12);
    failedColumn->addStretch(1);
    failedColumn->addWidget(iconLabel(QStringLiteral("broken_image"), AppColors::onInverseSurface, 48), 0,
                            Qt::AlignHCenter);
    auto *failed = plainTextLabel(ProductsT::kCropFailed, AppTextStyles::label, true);
    failed->setObjectName(QStringLiteral("crop-load-failed"));
    failed->setAlignment(Qt::AlignCenter);
    setThemedStyleSheet(failed, [] {
        return QStringLiteral("QLabel#crop-load-failed { color: %1; }")
            .arg(QColor::fromRgba(AppColors::onInverseSurface).name());
    });
    failedColumn->addWidget(failed);
    failedColumn->addStretch(1);
    _imageStack->addWidget(failedPage);
    setThemedStyleSheet(_imageStack, [] {
        return QStringLiteral("QStackedWidget { background: %1; border-radius: 16px; }")
            .arg(QColor::fromRgba(AppColors::inverseSurface).name());
    });
    body->addWidget(_imageStack, 1);

    // The turns and the confirm stay clear of snack bars: a failed confirm says so above them.
    auto *actions = new QWidget;
    actions->setObjectName(QStringLiteral("crop-actions"));
    MySnackBar::keepClear(actions);
    auto *actionsColumn = new QVBoxLayout(actions);
    actionsColumn->setContentsMargins(0, 0, 0, 0);
    actionsColumn->setSpacing(12);
    auto *turns = new QHBoxLayout;
    turns->setSpacing(24);
    turns->addStretch(1);
    _left = roundButton(QStringLiteral("rotate_left"), ProductsT::kRotateLeft, QStringLiteral("crop-rotate-left"));
    _right = roundButton(QStringLiteral("rotate_right"), ProductsT::kRotateRight, QStringLiteral("crop-rotate-right"));
    // The turns are counted inside the control and nowhere else; _save asks it for the sum when
    // the owner confirms.
    connect(_left, &QToolButton::clicked, this, [this] { _control->rotate(-1); });
    connect(_right, &QToolButton::clicked, this, [this] { _control->rotate(1); });
    // Right to left: the right turn stands at the start, the left turn after it.
    turns->addWidget(_right);
    turns->addWidget(_left);
    turns->addStretch(1);
    actionsColumn->addLayout(turns);

    _confirm = new QPushButton(ProductsT::kCropConfirm);
    _confirm->setObjectName(QStringLiteral("crop-confirm-button"));
    _confirm->setFixedHeight(52);
    _confirm->setCursor(Qt::PointingHandCursor);
    _confirm->setIcon(AppIcons::icon(QStringLiteral("check"), QColor::fromRgba(AppColors::brand)));
    AppButtonStyles::apply(_confirm, AppButtonStyles::primary);
    // The icon and the text together in the middle, also right to left.
    _confirm->setStyleSheet(QStringLiteral("QPushButton { text-align: center; }"));
    // The spinner is a child of the button but in no layout, so _setSaving has to place it by hand
    // each time.
    _spinner = new CircularProgress(18, 2.5, QColor::fromRgba(AppColors::brand), _confirm);
    _spinner->hide();
    connect(_confirm, &QPushButton::clicked, this, [this] { save(); });
    actionsColumn->addWidget(_confirm);
    body->addWidget(actions);
    column->addLayout(body, 1);
}

void ProductImageCropScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event comes again whenever the page is hidden and shown, and a second decode would
    // replace the picture under a frame the owner has already placed.
    if (_loadStarted)
        return;
    _loadStarted = true;
    fireAndForget(_load(), QStringLiteral("products.crop.load"));
}

QCoro::Task<void> ProductImageCropScreen::_load()
{
    // The worker gets its own copy of the path and does not touch the page. After the wait the
    // page may be gone, so self must be tested before a member is used.
    QPointer<ProductImageCropScreen> self(this);
    // Made before it is awaited: GCC 12 mishandles a lambda made inside a co_await operand.
    QCoro::Task<Preview> decoding = onWorker(Workers::pictures, [path = _sourcePath] { return decodePreview(path); });
    const Preview preview = co_await std::move(decoding);
    if (!self)
        co_return;
    if (preview.image.isNull()) {
        // Unreadable, of a format without a decoder, or over the reader's limit: say so
        // instead of waiting for ever. Confirming still fails with the same text.
        _imageStack->setCurrentIndex(2);
        co_return;
    }
    // The control gets the picture before it is brought to the front, so it does not appear empty.
    // It is told the source size too, as the preview alone does not reveal it.
    _control->setImage(preview.image, preview.sourceSize);
    _imageStack->setCurrentIndex(1);
}

void ProductImageCropScreen::save()
{
    // One save at a time, and none once the page has reported its end. The flag is set by _save
    // before its first wait, so a second click finds it already set.
    if (_isSaving || _done)
        return;
    fireAndForget(_save(), QStringLiteral("products.crop.save"));
}

QCoro::Task<void> ProductImageCropScreen::_save()
{
    QPointer<ProductImageCropScreen> self(this);
    _setSaving(true);
    // Turns and frame are copied before the wait, so the worker's result belongs to what stood on
    // the screen at the moment of the confirm.
    ProductImageCrop crop{_sourcePath, _control->quarterTurns(), _control->sourceFrame()};
    ProductImageCropResult result;
    // Confirming before the preview has arrived, or after it failed to load, skips the crop. The
    // result then keeps its empty path and takes the same way as a failed write.
    if (_control->hasImage() && !crop.frame.isEmpty())
        result = co_await cropProductImage(std::move(crop), _folder);
    if (!self)
        co_return;
    // An empty path is the only failure sign looked at. The page stays open with its buttons
    // enabled again, so the owner can retry or go back.
    if (result.path.isEmpty()) {
        _setSaving(false);
        SnackBarOptions options;
        options.duration = kFailureDuration;
        options.icon = AppIcons::icon(QStringLiteral("error_outline"), QColor::fromRgba(AppColors::onInverseSurface));
        MySnackBar(this).show(ProductsT::kCropFailed, options);
        co_return;
    }
    // Saving stays set until the page is gone.
    _done = true;
    // This stays the last step, since a receiver may take the page down in answer to the signal.
    Q_EMIT finished(result.path);
}

void ProductImageCropScreen::_setSaving(bool saving)
{
    _isSaving = saving;
    // A disabled button hands the focus on along the window's chain, out of this page and
    // into the form under it, where Esc would leave the form. The page keeps it instead.
    if (saving) {
        // The focus is read before the buttons are disabled; afterwards it would already have
        // moved on.
        QWidget *focus = QApplication::focusWidget();
        if (focus == _confirm || focus == _left || focus == _right)
            setFocus(Qt::OtherFocusReason);
    }
    _left->setEnabled(!saving);
    _right->setEnabled(!saving);
    _confirm->setEnabled(!saving);
    _confirm->setText(saving ? QStringLiteral("     ") + ProductsT::kCropPreparing : ProductsT::kCropConfirm);
    _confirm->setIcon(saving ? QIcon() : AppIcons::icon(QStringLiteral("check"), QColor::fromRgba(AppColors::brand)));
    const int textWidth = _confirm->fontMetrics().horizontalAdvance(ProductsT::kCropPreparing);
    // Places the spinner 4 pixels to the right of the centred text, measured without the padding
    // spaces: a button 400 wide with a text of 100 gives (400 + 100) / 2 + 4 = 254. With the
    // height of 52 it stands at (52 - 18) / 2 = 17 from the top.
    _spinner->move(std::max(8, (_confirm->width() + textWidth) / 2 + 4), (_confirm->height() - 18) / 2);
    _spinner->setVisible(saving);
}

// Shared by the back button and the keys. Setting the flag first makes a second call do nothing
// and stops a later save from starting.
void ProductImageCropScreen::back()
{
    if (_done)
        return;
    _done = true;
    Q_EMIT finished(std::nullopt);
}

void ProductImageCropScreen::keyPressEvent(QKeyEvent *event)
{
    // Returning without the base call leaves the event accepted, so it does not rise to a parent
    // that has its own use for Esc.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        back();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace velmora

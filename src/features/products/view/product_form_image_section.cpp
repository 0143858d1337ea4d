// The product form's image section: the preview, choosing, cropping and deleting the
// product's picture.

#include "features/products/view/product_form_screen.h"

#include "features/products/bloc/product_form_cubit.h"
#include "features/products/data/product_image_cropper.h"
#include "features/products/view/product_form_parts.h"
#include "features/products/view/product_image_crop_screen.h"
#include "features/products/view/texts.h"
#include "features/products/view/view_support.h"
#include "core/async/fire_and_forget.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/network_image.h"

#include <QCoro/QCoroSignal>

#include <QBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

namespace velmora {
namespace ProductsT = products_view_texts;
using products_view::textLabel;

namespace {

// The preview's picture sits inside the box's one-pixel border, its corners rounded as the
// box's own less that border, so that a chosen file and the platform's picture are framed alike.
constexpr int kImageBoxSide = 220;
constexpr int kImageBoxRadius = 20;
// Used by the style sheet, the stack's margins, the decode size and the crop of a chosen file, so
// a new width reaches them all from here.
constexpr int kImageBoxBorder = 1;
// 20 - 1 = 19, the radius of the curve along the inner edge of the border.
constexpr qreal kImageBoxPictureRadius = kImageBoxRadius - kImageBoxBorder;

// The chosen file, already cut to cover the box, drawn in the box's rounded corners.
class ProductChosenPicture final : public QLabel {
protected:
    // Replaces QLabel's own painting altogether, so the label's alignment, text and frame have no
    // effect here. With no pixmap set it draws nothing and the box's background shows through.
    void paintEvent(QPaintEvent *) override
    {
        const QPixmap picture = pixmap();
        if (picture.isNull())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), kImageBoxPictureRadius, kImageBoxPictureRadius);
        p.setClipPath(clip);
        // The target is in logical units and the source in the pixmap's own pixels. At a device
        // pixel ratio of 1.5, a picture of 327 x 327 pixels fills a label of 218 x 218 without
        // losing detail.
        p.drawPixmap(QRectF(rect()), picture, QRectF(picture.rect()));
    }
};

} // namespace

// Builds the preview stack and the buttons under it. The order in which pages are added is a
// contract with _renderImage, which selects them by number: 0 is the empty message, 1 the chosen
// file, 2 the product's picture from its address. Which page and which buttons are visible is
// decided there, not here.
QWidget *ProductFormScreen::_buildImage()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    _preview = new QStackedWidget;
    _preview->setObjectName(QStringLiteral("product-image-preview"));
    _preview->setFixedSize(kImageBoxSide, kImageBoxSide);
    setThemedStyleSheet(_preview, [] {
        return QStringLiteral("QStackedWidget#product-image-preview { background: %1; border: %2px solid %3;"
                              " border-radius: %4px; }")
            .arg(QColor::fromRgba(AppColors::surface).name())
            .arg(kImageBoxBorder)
            .arg(QColor::fromRgba(AppColors::border).name())
            .arg(kImageBoxRadius);
    });
    // Whatever the box shows stays inside its border.
    _preview->setContentsMargins(kImageBoxBorder, kImageBoxBorder, kImageBoxBorder, kImageBoxBorder);
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("product-image-empty"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(iconLabel(QStringLiteral("add_photo"), AppColors::muted, 56), 0, Qt::AlignHCenter);
    auto *emptyText = textLabel(ProductsT::kNoImage, 13, 500, AppColors::description);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);
    _preview->addWidget(empty);
    _chosenPreview = new ProductChosenPicture;
    _chosenPreview->setObjectName(QStringLiteral("product-image-chosen"));
    _preview->addWidget(_chosenPreview);
    _serverPreview = new NetworkImage(QPixmap(), QPixmap());
    _serverPreview->setObjectName(QStringLiteral("product-image-server"));
    _serverPreview->setCover(true);
    _serverPreview->setCornerRadius(kImageBoxPictureRadius);
    // 220 - 2 * 1 = 218 on each side, the space left inside the border.
    _serverPreview->setDecodeSize(QSize(kImageBoxSide, kImageBoxSide) - 2 * QSize(kImageBoxBorder, kImageBoxBorder));
    // Loading ends after _renderImage has returned, so a failure that comes later has to switch
    // the page here. The test for the current widget keeps a late failure from replacing a chosen
    // file that is now on show.
    connect(_serverPreview, &NetworkImage::phaseChanged, this, [this](NetworkImage::Phase phase) {
        if (phase == NetworkImage::Phase::failed && _preview->currentWidget() == _serverPreview)
            _preview->setCurrentIndex(0);
    });
    _preview->addWidget(_serverPreview);
    column->addWidget(_preview, 0, Qt::AlignHCenter);
    _pick = product_form::secondaryButton(ProductsT::kPickImage, QStringLiteral("add_photo"), 46);
    _pick->setObjectName(QStringLiteral("product-image-pick-button"));
    connect(_pick, &QPushButton::clicked, this,
            [this] { fireAndForget(_pickImage(), QStringLiteral("products.form.pick-image")); });
    column->addWidget(_pick);
    _cancelImage = new QPushButton(ProductsT::kCancelChosenImage);
    _cancelImage->setObjectName(QStringLiteral("product-image-cancel-button"));
    AppButtonStyles::apply(_cancelImage, AppButtonStyles::text);
    // Drops only the file chosen in this form. The product's existing picture is left alone; that
    // one goes through _deleteImage.
    connect(_cancelImage, &QPushButton::clicked, this, [this] {
        _cubit->removeSelectedImage();
        _markDirty();
    });
    column->addWidget(_cancelImage);
    _deleteImageButton = new QPushButton(ProductsT::kDeleteImage);
    _deleteImageButton->setObjectName(QStringLiteral("product-image-delete-button"));
    setThemedStyleSheet(_deleteImageButton, [] {
        return QStringLiteral("QPushButton { background: transparent; color: %1; border: none; font-size: 13px; padding: 6px; }"
                              "QPushButton:disabled { color: %2; }")
            .arg(QColor::fromRgba(AppColors::red).name(), QColor::fromRgba(AppColors::disabledText).name());
    });
    connect(_deleteImageButton, &QPushButton::clicked, this,
            [this] { fireAndForget(_deleteImage(), QStringLiteral("products.form.delete-image")); });
    column->addWidget(_deleteImageButton);
    _pendingNotice = textLabel(ProductsT::kImagePending, 12, 500, AppColors::noticeText, true,
                               QStringLiteral("background: %1; border: 1px solid %2; border-radius: 12px; padding: 10px;")
                                   .arg(QColor::fromRgba(AppColors::notice).name(),
                                        QColor::fromRgba(AppColors::noticeBorder).name()));
    _pendingNotice->setObjectName(QStringLiteral("product-image-pending-notice"));
    _pendingNotice->setAlignment(Qt::AlignCenter);
    column->addWidget(_pendingNotice);
    return _section(QStringLiteral("product-image-section"), ProductsT::kImageSection, ProductsT::kImageSectionHint,
                    QStringLiteral("image"), content);
}

// Picks what the preview shows by precedence: a chosen file first, then the product's picture,
// then the empty page. It combines the cubit's state with _product and _imageDeleted, which belong
// to the screen, so a change to either of those needs a render of its own.
void ProductFormScreen::_renderImage(const ProductFormState &s)
{
    // Empty for a form without a product, after a deletion in this form, and for an address made
    // only of spaces. _product still holds the old address after a deletion, so the flag has to be
    // checked wherever its picture is used.
    const QString server = _product && !_imageDeleted ? _product->image.trimmed() : QString();
    const bool pending = _product && !_imageDeleted && _product->isImagePending;
    const bool chosen = s.imagePath.has_value();
    const bool hasPicture = chosen || !server.isEmpty();
    if (chosen) {
        // The path last handled is kept as a property on the label, so renders caused by other
        // changes in the form do not read and decode the same file again.
        if (_chosenPreview->property("path").toString() != *s.imagePath) {
            // Decoded at the preview's size, covering it.
            QImageReader reader(*s.imagePath);
            // Applies the orientation stored in the file, so a photo taken sideways is shown
            // upright. The scaled size below covers a square, so it still covers it when width and
            // height swap.
            reader.setAutoTransform(true);
            const QSize full = reader.size();
            const int inner = kImageBoxSide - 2 * kImageBoxBorder;
            // The size in device pixels: 218 at a ratio of 1, 327 at 1.5.
            const QSize target = QSize(inner, inner) * devicePixelRatioF();
            // The size comes from the file's header, before decoding. When the header does not
            // give it, no scaling is asked for and the picture is read at full size, then cut from
            // its middle.
            if (full.isValid())
                reader.setScaledSize(full.scaled(target, Qt::KeepAspectRatioByExpanding));
            QImage image = reader.read();
            if (!image.isNull()) {
                // Takes the middle of the scaled picture. A file of 1000 x 500 with a target of
                // 218 is scaled to 436 x 218, so the cut starts at x = (436 - 218) / 2 = 109 and y
                // = 0. For a square file both offsets are 0.
                const QRect crop((image.width() - target.width()) / 2, (image.height() - target.height()) / 2,
                                 target.width(), target.height());
                QPixmap pm = QPixmap::fromImage(image.copy(crop));
                // Without this the pixmap would count as larger than the box on a high-density
                // screen, since its size is in device pixels.
                pm.setDevicePixelRatio(devicePixelRatioF());
                _chosenPreview->setPixmap(pm);
            }
            _chosenPreview->setProperty("path", *s.imagePath);
        }
        _preview->setCurrentIndex(1);
    } else if (!server.isEmpty()) {
        _serverPreview->setUrl(server);
        // Covers a failure the phaseChanged handler ignored because another page was showing at
        // the time.
        _preview->setCurrentIndex(_serverPreview->phase() == NetworkImage::Phase::failed ? 0 : 2);
    } else {
        _preview->setCurrentIndex(0);
    }
    _pick->setText(hasPicture ? ProductsT::kPickNewImage : ProductsT::kPickImage);
    _cancelImage->setVisible(chosen);
    // A pending picture can be deleted even though it has no address yet: with an empty image and
    // isImagePending set, the preview shows the empty page but the delete button is still offered.
    // While a file is chosen, the cancel button takes its place.
    const bool canDelete = _product && !_imageDeleted && (!server.isEmpty() || pending);
    _deleteImageButton->setVisible(!chosen && canDelete);
    _pendingNotice->setVisible(pending);
}

// Shows the crop screen as a page of the form's own stack and waits for it to finish. Returns the
// path it reports, or nothing when it finishes without one. A folder given in the options takes
// precedence over the shared one.
QCoro::Task<std::optional<QString>> ProductFormScreen::_crop(QString path)
{
    const QString folder = _options.cropFolder.isEmpty() ? ProductImageFolder::instance().path() : _options.cropFolder;
    QPointer<ProductImageCropScreen> crop = new ProductImageCropScreen(path, folder);
    _pages->addWidget(crop);
    _pages->setCurrentWidget(crop);
    crop->setFocus();
    // Shared between the coroutine and the handler, so the value stays valid whichever of them
    // ends first.
    auto result = std::make_shared<std::optional<QString>>();
    // Connected before the wait below, so the path is already stored when the coroutine resumes
    // and reads it.
    QObject::connect(crop, &ProductImageCropScreen::finished, crop,
                     [result](std::optional<QString> p) { *result = std::move(p); });
    co_await qCoro(crop.data(), &ProductImageCropScreen::finished);
    // The crop screen may have been destroyed during the wait; the QPointer is then null and there
    // is no page to take down.
    if (crop) {
        _pages->setCurrentWidget(_formPage);
        // removeWidget takes the page out of the stack but does not delete it. deleteLater is used
        // because the screen may still be in the middle of emitting finished.
        _pages->removeWidget(crop);
        crop->deleteLater();
    }
    co_return *result;
}

// Runs pick, crop and check in turn, and stops without touching the current choice when a step
// yields no file. self is tested after each wait, before any member is used, because the screen
// can be closed meanwhile.
QCoro::Task<void> ProductFormScreen::_pickImage()
{
    QPointer<ProductFormScreen> self(this);
    // A copy held by the coroutine, so the function being awaited stays alive even if the screen
    // and its _options are destroyed.
    auto pick = _options.pickImage;
    const std::optional<QString> picked = co_await pick(this);
    if (!picked || !self)
        co_return;
    const std::optional<QString> cropped = co_await _crop(*picked);
    if (!cropped || !self)
        co_return;
    // Only a square is accepted; the header is enough to know.
    const std::optional<QSize> size = pixelSize(*cropped);
    if (!self)
        co_return;
    // A file of 800 x 800 is taken; one of 800 x 799, or one whose size cannot be read, gives the
    // message and leaves the earlier choice in place.
    if (size && size->width() == size->height()) {
        _cubit->selectImage(*cropped);
        _markDirty();
    } else {
        MySnackBar(this).show(ProductsT::kImageNotSquare);
    }
}

// Deletes the product's picture at once, after a confirmation, rather than with the rest of the
// form; this is why it does not mark the form dirty. When the cubit reports failure, the picture
// stays on show.
QCoro::Task<void> ProductFormScreen::_deleteImage()
{
    if (!_product)
        co_return;
    QPointer<ProductFormScreen> self(this);
    ConfirmDialogOptions options;
    options.confirmText = ProductsT::kDelete;
    options.cancelText = ProductsT::kCancel;
    options.icon = AppIcons::icon(QStringLiteral("delete"), QColor::fromRgba(AppColors::red));
    options.destructive = true;
    const bool yes = co_await ConfirmDialog::show(this, ProductsT::kDeleteImageQuestion, ProductsT::kDeleteImage, options);
    if (!yes || !self)
        co_return;
    const bool deleted = co_await _cubit->deleteImage(_product->id);
    if (!deleted || !self)
        co_return;
    // The flag hides the picture, as _product keeps its old address. It is not part of the cubit's
    // state, so the render has to be called by hand.
    _imageDeleted = true;
    _render();
    MySnackBar(this).show(ProductsT::kImageDeleted);
}

} // namespace velmora

#pragma once

#include "features/products/bloc/product_form_state.h"
#include "features/products/view/add_time_bottom_sheet.h"
#include "ui/router/unsaved_changes_guard.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <any>
#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velmora {

class AppTextField;
class CircularProgress;
class NetworkImage;
class ProductFormCubit;
class ProductSwitch;

// The field rules of the form: the first rule a value breaks, or an empty text.
// Name: trimmed, 2 to 30 UTF-16 units. Price: any digits, 1,000 to 10,000,000. Description:
// untrimmed, empty or 10 to 120 units.
[[nodiscard]] QString productNameError(const QString &text);
[[nodiscard]] QString productPriceError(const QString &text);
[[nodiscard]] QString productDescriptionError(const QString &text);

// Product day chips in the page's order: Saturday first.
struct ProductDayChip {
    qint64 day;
    QString label;
};
[[nodiscard]] const QList<ProductDayChip> &productDayChips();

// The page on which a product is created or edited: five sections in one column or two,
// the header with back and delete, and the action bar. Everything goes through the form's
// holder, which the page owns and closes with itself. Leaving with unsaved changes asks
// first, by the page's own back or by any navigation that would take it away.
class ProductFormScreen final : public QWidget, public UnsavedChangesGuard {
    Q_OBJECT
public:
    static constexpr int kTwoColumnsFrom = 950;
    static constexpr int kSideBySideFrom = 560;
    static constexpr int kMaxContentWidth = 1220;

    struct Options {
        // Asks for one picture file; none when cancelled. Default: the open-file dialog.
        std::function<QCoro::Task<std::optional<QString>>(QWidget *context)> pickImage;
        // Where the cropped pictures go; default: the run's private folder.
        QString cropFolder;
        ProductTimePicker pickTime;
        // Called once when the page closes, with what it closes with (a category id as
        // qint64 after a save or delete, else what the leave request carried).
        std::function<void(std::any)> onClose;
    };

    ProductFormScreen(std::unique_ptr<ProductFormCubit> cubit, std::optional<Product> product, Options options,
                      QWidget *parent = nullptr);
    ~ProductFormScreen() override;

    [[nodiscard]] ProductFormCubit &cubit() const { return *_cubit; }
    [[nodiscard]] bool isDirty() const { return _isDirty; }
    [[nodiscard]] bool isTwoColumns() const { return _twoColumns; }

    // A leave request (back, cancel, Esc, the mouse's back): passes at once while nothing
    // is unsaved, else asks. Resumes true when the page is closing.
    QCoro::Task<bool> requestLeave(std::any value = {});
    void submit();

    [[nodiscard]] bool hasUnsavedChanges() const override;
    QCoro::Task<bool> confirmDiscardChanges() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _onState();
    void _render();
    void _relayout();
    void _markDirty();
    void _close(std::any value);
    void _validateField(QWidget *field);
    QWidget *_buildHeader();
    QWidget *_buildActions();
    QWidget *_section(const QString &key, const QString &title, const QString &description, const QString &icon,
                      QWidget *content, QLabel **count = nullptr);
    QWidget *_buildMainInfo();
    QWidget *_buildSaleSettings();
    QWidget *_buildAddOns();
    QWidget *_buildImage();
    QWidget *_buildSchedule();
    void _renderDropdowns(const ProductFormState &s);
    void _renderDays(const ProductFormState &s);
    void _renderTimes(const ProductFormState &s);
    void _renderAddOns(const ProductFormState &s);
    void _renderImage(const ProductFormState &s);
    void _renderActive();
    QCoro::Task<void> _deleteProduct();
    QCoro::Task<void> _openTimeSheet();
    QCoro::Task<void> _openAddOnSheet();
    QCoro::Task<void> _pickImage();
    QCoro::Task<void> _deleteImage();
    QCoro::Task<std::optional<QString>> _crop(QString path);

    std::unique_ptr<ProductFormCubit> _cubit;
    std::optional<Product> _product;
    Options _options;
    ProductFormState _shown;
    bool _renderedOnce = false;
    bool _isActive = true;
    bool _imageDeleted = false;
    bool _isDirty = false;
    bool _allowPop = false;
    bool _closed = false;
    bool _twoColumns = false;
    bool _listening = false;
    bool _nameEdited = false;
    bool _priceEdited = false;
    bool _descriptionEdited = false;

    QStackedWidget *_pages = nullptr; // the form, and the crop page pushed over it
    QWidget *_formPage = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_body = nullptr;
    QBoxLayout *_columns = nullptr;
    QWidget *_primary = nullptr;
    QWidget *_secondary = nullptr;
    QToolButton *_deleteIcon = nullptr;
    QPushButton *_deleteButton = nullptr;
    QPushButton *_cancel = nullptr;
    QPushButton *_save = nullptr;
    CircularProgress *_saveSpinner = nullptr;

    AppTextField *_name = nullptr;
    AppTextField *_price = nullptr;
    QPlainTextEdit *_description = nullptr;
    QLabel *_descriptionError = nullptr;
    QBoxLayout *_nameRow = nullptr;
    QBoxLayout *_dropdownRow = nullptr;
    QStackedWidget *_categoryStack = nullptr;
    QStackedWidget *_unitStack = nullptr;
    QComboBox *_category = nullptr;
    QComboBox *_unit = nullptr;
    QLabel *_categoryError = nullptr;
    QLabel *_unitError = nullptr;
    bool _dropdownsChecked = false;
    ProductSwitch *_activeSwitch = nullptr;
    QLabel *_activeTitle = nullptr;
    QLabel *_activeHint = nullptr;

    QWidget *_daysBox = nullptr;
    QWidget *_timesBox = nullptr;
    QLabel *_timesCount = nullptr;
    QPushButton *_addTime = nullptr;
    QWidget *_addOnsBox = nullptr;
    QLabel *_addOnsCount = nullptr;
    QPushButton *_addAddOn = nullptr;

    QStackedWidget *_preview = nullptr;
    QLabel *_chosenPreview = nullptr;
    NetworkImage *_serverPreview = nullptr;
    QPushButton *_pick = nullptr;
    QPushButton *_cancelImage = nullptr;
    QPushButton *_deleteImageButton = nullptr;
    QLabel *_pendingNotice = nullptr;
};

} // namespace velmora

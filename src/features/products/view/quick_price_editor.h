#pragma once

#include "features/products/domain/product.h"

#include <QRect>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QLineEdit;
class QToolButton;

namespace velmora {

class AppTextField;
class CircularProgress;

// The first rule a typed price breaks, or an empty text for a valid one (1,000 to
// 10,000,000 toman, any digits).
[[nodiscard]] QString quickPriceError(const QString &text);

using QuickPriceSave = std::function<QCoro::Task<bool>(qint64 price)>;

// The editor's content: the product's name and current price, the new price and its save.
class QuickPriceEditor final : public QWidget {
    Q_OBJECT
public:
    QuickPriceEditor(Product product, QuickPriceSave save, QWidget *parent = nullptr);

    [[nodiscard]] QLineEdit *field() const;
    [[nodiscard]] bool isSaving() const { return _saving; }
    // Checks the price and hands it to the save action; closes on a true answer.
    void save();

private:
    QCoro::Task<void> _save(qint64 price);
    void _setSaving(bool saving);

    Product _product;
    QuickPriceSave _saveAction;
    AppTextField *_field;
    QToolButton *_close;
    QWidget *_saveButton;
    CircularProgress *_spinner;
    bool _saving = false;
};

// Opens the editor over the window of `context`: a dialog from 600 px of window width, a
// bottom sheet below. Resumes when it closed.
QCoro::Task<void> showQuickPriceEditor(QWidget *context, QuickPriceSave save, Product product);

// Where the guide's card stands for a window and the price's rectangle in it.
struct QuickPriceGuideGeometry {
    int width = 0;
    int left = 0;
    bool below = true; // the card under the price (arrow upward), else over it
    int top = 0;       // when below
    int bottom = 0;    // when above: the card's bottom edge
};
[[nodiscard]] QuickPriceGuideGeometry quickPriceGuideGeometry(QSize window, QRect anchor);

// The one-time guide: the window darkened but for the price, a ring around it and a card.
// Resumes with true for "تغییر قیمت", false for "متوجه شدم"; nothing else closes it.
QCoro::Task<bool> showQuickPriceGuide(QWidget *context, QRect anchorInWindow);

} // namespace velmora

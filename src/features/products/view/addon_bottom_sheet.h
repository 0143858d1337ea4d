#pragma once

#include <QWidget>

#include <QCoro/QCoroTask>

class QPushButton;

namespace velmora {

class AppTextField;
class CircularProgress;
class ProductFormCubit;

// The sheet "افزودن زیر محصول": a name and a price, checked on every change of either field
// (a move of the cursor included), added to the form's holder as an active add-on.
class AddonBottomSheet final : public QWidget {
    Q_OBJECT
public:
    explicit AddonBottomSheet(ProductFormCubit *cubit, QWidget *parent = nullptr);

    [[nodiscard]] AppTextField *nameField() const { return _name; }
    [[nodiscard]] AppTextField *priceField() const { return _price; }
    [[nodiscard]] QPushButton *addButton() const { return _add; }
    void submit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _validate();
    void _refresh();

    ProductFormCubit *_cubit;
    AppTextField *_name;
    AppTextField *_price;
    QPushButton *_add;
    CircularProgress *_spinner;
    QString _nameError;
    QString _priceError;
    bool _isSubmitting = false;
};

QCoro::Task<void> showAddonBottomSheet(QWidget *context, ProductFormCubit *cubit);

} // namespace velmora

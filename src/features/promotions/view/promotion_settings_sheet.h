#pragma once

#include "features/promotions/domain/promotion.h"

#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace velmora {

class AppTextField;

// The form in which the owner sets the conditions of one special offer before switching
// it on, or changes them while it is on. It fills itself once from the offer's saved
// settings and checks its fields only when submitted. A bottom sheet at every width.
class PromotionSettingsBottomSheet final : public QWidget {
    Q_OBJECT
public:
    PromotionSettingsBottomSheet(StorePromotionEntity promotion, QList<ProductMinimalEntity> products,
                                 QWidget *parent = nullptr);

    // Opens the sheet over the window of `context`; the settings map when the owner
    // submits ("audience" and the keys of the offer's kind, in order), none when dismissed.
    static QCoro::Task<std::optional<Json>> open(QWidget *context, StorePromotionEntity promotion,
                                                 QList<ProductMinimalEntity> products);

    // The map when every shown field is valid; otherwise none, each failing field showing
    // its message.
    [[nodiscard]] std::optional<Json> validatedSettings();

private:
    struct ProductField {
        QComboBox *box = nullptr;
        QLabel *error = nullptr;
        QString label;
    };

    void _submit();
    [[nodiscard]] ProductField _productField(const QString &label, const QString &key, const char *objectName);
    [[nodiscard]] AppTextField *_numberField(const QString &label, const QString &text, const char *objectName);

    StorePromotionEntity _promotion;
    QList<ProductMinimalEntity> _products;
    QString _audience;
    QComboBox *_audienceBox = nullptr;
    AppTextField *_minimumAmount = nullptr;
    AppTextField *_requiredQuantity = nullptr;
    AppTextField *_rewardQuantity = nullptr;
    ProductField _qualifyingProduct;
    ProductField _rewardProduct;
    QPushButton *_submitButton = nullptr;
};

} // namespace velmora

#pragma once

#include "features/promotions/view/select_products_route_data.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <any>
#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmora {

class CircularProgress;
class CreateDiscountCubit;
class PersianDatePickerButton;
struct CreateDiscountState;

// The page on which the owner makes one percentage discount for several products: the
// products (picked on the selection page), the days and the percent, with a summary. It
// closes with true once the discount was created, and without a value when left.
class CreateDiscountScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwoColumnWidth = 950;
    static constexpr int kSideBySideDatesWidth = 520;
    static constexpr int kMaxWidth = 1220;

    struct Navigation {
        // Opens the selection page; resumes with the ids it closed with, none on cancel.
        std::function<QCoro::Task<std::optional<QList<qint64>>>(SelectProductsRouteData)> pickProducts;
        // Leaves the page: true after a successful submission, an empty value otherwise.
        std::function<void(std::any result)> close;
    };

    CreateDiscountScreen(std::unique_ptr<CreateDiscountCubit> cubit, Navigation navigation, QWidget *parent = nullptr);
    ~CreateDiscountScreen() override;

    [[nodiscard]] CreateDiscountCubit &cubit() const { return *_cubit; }
    // The field's text as a whole number after the digit conversion; none when it is not one.
    [[nodiscard]] std::optional<int> typedPercent() const;
    [[nodiscard]] static QString validatePercent(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _onState();
    void _render();
    void _renderChips();
    void _renderSummary();
    void _placeSpinners();
    void _setPreset(int percent);
    void _showPercentError(bool force);
    void _leave(std::any result);
    QCoro::Task<void> _submit();
    QCoro::Task<void> _openProductPicker();

    std::unique_ptr<CreateDiscountCubit> _cubit;
    Navigation _navigation;
    std::optional<QString> _shownMessage;
    bool _shownSuccess = false;
    bool _percentTouched = false;
    bool _left = false;
    QList<qint64> _chipIds;
    bool _chipsBuilt = false;

    QToolButton *_back = nullptr;
    QLabel *_productsBadge = nullptr;
    QPushButton *_pickButton = nullptr;
    CircularProgress *_pickSpinner = nullptr;
    QWidget *_chips = nullptr;
    QWidget *_emptySelection = nullptr;
    PersianDatePickerButton *_start = nullptr;
    PersianDatePickerButton *_end = nullptr;
    QLineEdit *_percent = nullptr;
    QLabel *_percentError = nullptr;
    QList<QPushButton *> _presets;
    QLabel *_summaryProducts = nullptr;
    QLabel *_summaryPercent = nullptr;
    QLabel *_summaryRange = nullptr;
    QLabel *_summaryProductsMark = nullptr;
    QLabel *_summaryPercentMark = nullptr;
    QLabel *_summaryRangeMark = nullptr;
    QPushButton *_cancel = nullptr;
    QPushButton *_submitButton = nullptr;
    CircularProgress *_submitSpinner = nullptr;
};

} // namespace velmora

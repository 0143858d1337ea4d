#pragma once

#include "features/phone_orders/data/models/phone_order_customer.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QScrollArea;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class QVariantAnimation;

namespace velmora {

class AppTextField;
class ProgressButton;
class PhoneOrderRepository;

// Records an order the store took by telephone, in three steps: the customer (looked up
// by mobile number), the delivery address (chosen, added or deleted here) and the order.
// Ends with finished(true) once the order was created, finished(false) when left.
class PhoneOrderFormScreen final : public QWidget {
    Q_OBJECT
public:
    explicit PhoneOrderFormScreen(qint64 storeId, QWidget *parent = nullptr);
    PhoneOrderFormScreen(qint64 storeId, PhoneOrderRepository &repository, QWidget *parent = nullptr);

    [[nodiscard]] int step() const { return _step; }
    [[nodiscard]] bool isBusy() const { return _busy; }
    [[nodiscard]] const std::optional<PhoneOrderCustomer> &customer() const { return _customer; }
    [[nodiscard]] std::optional<qint64> selectedAddressId() const { return _selectedAddressId; }

    // The main button.
    void continueStep();
    // A back action: leaves on step 0, goes one step back on the others, nothing while busy.
    void back();

    // Latin digits without "," of a field's text.
    [[nodiscard]] static QString digits(const QString &text);

Q_SIGNALS:
    void finished(bool created);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _build();
    void _setStep(int step);
    void _crossFadeTo(int step);
    void _setBusy(bool busy);
    void _refresh();
    void _rebuildAddresses();
    void _showMessage(const QString &message, bool success = false);
    [[nodiscard]] bool _validatePhone(bool show);
    [[nodiscard]] bool _validateOrder();
    void _phoneEdited();
    void _refreshWords();
    static QCoro::Task<void> _findCustomer(QPointer<PhoneOrderFormScreen> self);
    static QCoro::Task<void> _addAddress(QPointer<PhoneOrderFormScreen> self);
    static QCoro::Task<void> _deleteAddress(QPointer<PhoneOrderFormScreen> self, qint64 addressId);
    static QCoro::Task<void> _submit(QPointer<PhoneOrderFormScreen> self);

    qint64 _storeId;
    PhoneOrderRepository &_repository;
    int _step = 0;
    bool _busy = false;
    std::optional<PhoneOrderCustomer> _customer;
    std::optional<qint64> _selectedAddressId;

    QProgressBar *_progress = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_header = nullptr;
    QStackedWidget *_steps = nullptr;
    AppTextField *_phone = nullptr;
    AppTextField *_name = nullptr;
    QWidget *_summary = nullptr;
    QVBoxLayout *_addressList = nullptr;
    QPushButton *_addAddressButton = nullptr;
    AppTextField *_price = nullptr;
    QLabel *_words = nullptr;
    AppTextField *_minutes = nullptr;
    AppTextField *_receipt = nullptr;
    QPlainTextEdit *_note = nullptr;
    ProgressButton *_main = nullptr;
    QPointer<QVariantAnimation> _fade;
    QPushButton *_backButton = nullptr;
};

} // namespace velmora

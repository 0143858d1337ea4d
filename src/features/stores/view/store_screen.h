#pragma once

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

class QAbstractButton;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;

namespace velmora {

class ActiveStoreCubit;
class AppTextField;
class ProgressButton;
class SectionFormWidget;

// The active store's settings page: contact numbers, address, minimum order, cash on
// delivery and pickup. It edits a copy of the store taken when it opens (the caller
// makes sure there is an active store) and saves through the active-store holder. The
// store's name is not shown and goes back as loaded.
class StoreScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxContentWidth = 1080;
    static constexpr int kTwoColumnsFrom = 760; // available width for two cards side by side
    static constexpr int kCardSpacing = 16;
    static constexpr int kPagePadding = 16;

    explicit StoreScreen(ActiveStoreCubit &cubit, QWidget *parent = nullptr);

    // Two columns of cards from kTwoColumnsFrom pixels of available width on, else one.
    [[nodiscard]] static int cardColumns(int availableWidth);
    // The width the cards share now: the page's width less its padding, at most kMaxContentWidth.
    [[nodiscard]] int availableWidth() const;

    [[nodiscard]] AppTextField *phoneField() const { return _phone; }
    [[nodiscard]] AppTextField *emergencyPhoneField() const { return _emergency; }
    [[nodiscard]] QPlainTextEdit *addressEdit() const { return _address; }
    [[nodiscard]] QString addressError() const;
    [[nodiscard]] AppTextField *minPaymentField() const { return _minPayment; }
    [[nodiscard]] QAbstractButton *cashOnDeliverySwitch() const { return _cod; }
    [[nodiscard]] QAbstractButton *pickupSwitch() const { return _pickup; }
    [[nodiscard]] ProgressButton *saveButton() const { return _save; }

    // Checks every field and shows the messages, as saving does first. True when all pass.
    bool validate();

Q_SIGNALS:
    // The page is done: saved, or left with the back button. Whoever pushed it pops it.
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _refresh();
    void _relayoutCards();
    void _startSave();
    QCoro::Task<void> _submit();
    bool _checkPhone();
    bool _checkMinPayment();
    bool _checkEmergency();
    bool _checkAddress();

    ActiveStoreCubit &_cubit;
    QString _name;

    QToolButton *_back = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_cardsHost = nullptr;
    QGridLayout *_grid = nullptr;
    QList<SectionFormWidget *> _cards;
    int _columns = 0;

    AppTextField *_phone = nullptr;
    AppTextField *_emergency = nullptr;
    QPlainTextEdit *_address = nullptr;
    QLabel *_addressHelp = nullptr;
    AppTextField *_minPayment = nullptr;
    QAbstractButton *_cod = nullptr;
    QAbstractButton *_pickup = nullptr;
    ProgressButton *_save = nullptr;
};

} // namespace velmora

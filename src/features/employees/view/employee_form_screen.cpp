/*
 * Shows and saves the form for one employee, new or existing. The chosen permissions and the
 * active flag are held in members, and the tiles are drawn from them: a press changes the member
 * through setPermission or setActive, which then redraws. Name and phone stay in their fields
 * until save reads them. The constructor builds three sections without placing them; _relayout
 * puts them into one or two columns and moves them when the width crosses the limit. The screen
 * closes once, through back() or a successful save, and _closed guards both.
 */
#include "features/employees/view/employee_form_screen.h"

#include "ui/widgets/page_app_bar.h"
#include "core/async/fire_and_forget.h"
#include "core/session/permission_keys.h"
#include "core/utils/input_formatters.h"
#include "features/employees/data/employee_repository.h"
#include "features/employees/view/employee_permissions.h"
#include "features/employees/view/employee_view_parts.h"
#include "features/employees/view/texts.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_styles.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_text_field.h"
#include "ui/widgets/circular_progress.h"
#include "ui/widgets/labels.h"
#include "ui/widgets/my_snack_bar.h"
#include "ui/widgets/page_area.h"
#include "ui/widgets/section_form_widget.h"
#include "ui/widgets/toggle_switch.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace velmora {

namespace EmployeesT = employees_texts;
using employee_parts::text;

// Eleven digits starting with 09: 09121110001 passes, while 9121110001 and a number starting with
// +98 do not. \d matches ASCII digits alone here, so Persian digits fail too. The pattern is
// compiled on first use and then kept.
bool isEmployeeMobile(const QString &text)
{
    static const QRegularExpression mobile(QStringLiteral("^09\\d{9}$"));
    return mobile.match(text).hasMatch();
}

namespace {

// Makes a fresh label every time; the render methods swap it in for the old one. The background is
// the icon's own colour at 12 percent opacity.
QLabel *tileIcon(const QString &icon, QRgb colour, const QString &objectName)
{
    auto *box = new QLabel;
    box->setObjectName(objectName);
    box->setFixedSize(40, 40);
    box->setAlignment(Qt::AlignCenter);
    box->setPixmap(AppIcons::pixmap(icon, QColor::fromRgba(colour), 22, 2.0));
    box->setStyleSheet(QStringLiteral("QLabel#%1 { background: %2; border-radius: 10px; }")
                           .arg(objectName, cssColour(colour, 0.12)));
    return box;
}

// The tinted look of a tile: chosen in its colour, else the page's grey.
void styleTile(QFrame *tile, bool on, QRgb colour)
{
    // The rule selects the tile by its object name, so the name must be set before this is called.
    tile->setStyleSheet(on ? QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                                 .arg(tile->objectName(), cssColour(colour, 0.06), cssColour(colour, 0.35))
                           : QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                                 .arg(tile->objectName(), cssColour(AppColors::labelFill), cssColour(AppColors::border)));
}

// Deletes the layout's items, meaning its wrappers and stretches, but not the widgets in them. The
// sections therefore survive and can be added again; takeAt gives null once the layout is empty,
// which ends the loop.
void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
}

} // namespace

// The repository is held by reference and must outlive the screen. Without an employee the form
// creates one, with an employee it edits that one; the same test later picks the title, the
// button's text and whether the draft has an id.
EmployeeFormScreen::EmployeeFormScreen(EmployeeRepository &repository, std::optional<Employee> employee,
                                       std::function<void(std::any)> onClose, QWidget *parent)
    : QWidget(parent)
    , _repository(repository)
    , _employee(std::move(employee))
    , _onClose(std::move(onClose))
{
    setObjectName(QStringLiteral("employee-form-screen"));
    setPageBackground(this);
    // A new employee starts active with the orders alone.
    if (_employee) {
        // These are copies: the presses change them and leave _employee as it was loaded.
        _permissions = _employee->permissions;
        _isActive = _employee->isActive;
    } else {
        _permissions.insert(permission_keys::orders);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pageAppBar(QStringLiteral("employee-form"), _employee ? EmployeesT::kEditTitle : EmployeesT::kAdd,
                                             [this] { back(); }));

    QScrollArea *scroll = pageScrollArea(QStringLiteral("employee-form-scroll"));
    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(16, 16, 16, 16);
    _body = new QWidget;
    _body->setObjectName(QStringLiteral("employee-form-body"));
    contentLayout->addWidget(employee_parts::centred(_body, kMaxContentWidth));
    contentLayout->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    // The information section
    auto *fields = new QWidget;
    auto *fieldColumn = new QVBoxLayout(fields);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(8);
    _name = new AppTextField(EmployeesT::kName);
    _name->setObjectName(QStringLiteral("employee-name-field"));
    _name->lineEdit()->setObjectName(QStringLiteral("employee-name-input"));
    _name->lineEdit()->addAction(AppIcons::icon(QStringLiteral("person"), AppColors::icon), QLineEdit::LeadingPosition);
    _name->setText(_employee ? _employee->name : QString());
    fieldColumn->addWidget(_name);
    _phone = new AppTextField(EmployeesT::kPhone);
    _phone->setObjectName(QStringLiteral("employee-phone-field"));
    QLineEdit *phone = _phone->lineEdit();
    phone->setObjectName(QStringLiteral("employee-phone-input"));
    phone->setPlaceholderText(EmployeesT::kPhoneHint);
    // A phone number reads from left to right even in a right-to-left interface. This also puts
    // the leading icon on the left, before the first digit.
    phone->setLayoutDirection(Qt::LeftToRight);
    phone->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phone->addAction(AppIcons::icon(QStringLiteral("smartphone"), AppColors::icon), QLineEdit::LeadingPosition);
    // A stored number keeps its form (a "+98..." shows unchanged); the user's edits pass the chain.
    phone->setText(_employee ? _employee->phone : QString());
    // Installed after the stored text is set, because a validator can rewrite what it is given.
    // The line edit is the chain's parent and deletes it.
    phone->setValidator(new InputFormatterChain(
        {new PhoneNumberPasteFormatter(11), new EnglishDigitInputFormatter, new DigitsOnlyInputFormatter,
         new IranianPhoneNumberFormatter},
        phone));
    fieldColumn->addWidget(_phone);
    connect(_name->lineEdit(), &QLineEdit::returnPressed, this, [this] { _phone->lineEdit()->setFocus(); });
    auto *info = new SectionFormWidget(EmployeesT::kInfoTitle, EmployeesT::kInfoText, fields);
    info->setObjectName(QStringLiteral("employee-section-info"));
    // Not added to a layout here: _relayout decides which column it goes into. The same holds for
    // the other two sections.
    _infoSection = info;

    // The permission section, one tile per key in the keys' order
    auto *tiles = new QWidget;
    auto *tileColumn = new QVBoxLayout(tiles);
    tileColumn->setContentsMargins(0, 0, 0, 0);
    tileColumn->setSpacing(10);
    // Tiles exist for the keys in kAll. A key the employee has beyond these shows no tile but
    // stays in _permissions, so a save sends it back unchanged.
    for (QLatin1String key : permission_keys::kAll)
        tileColumn->addWidget(_permissionTile(key));
    auto *access = new SectionFormWidget(EmployeesT::kAccessTitle, EmployeesT::kAccessText, tiles);
    access->setObjectName(QStringLiteral("employee-section-access"));
    _accessSection = access;

    // The account section
    auto *account = new SectionFormWidget(EmployeesT::kAccountTitle, EmployeesT::kAccountText, _accountTile());
    account->setObjectName(QStringLiteral("employee-section-account"));
    _accountSection = account;

    _first = new QWidget;
    _first->setObjectName(QStringLiteral("employee-form-first"));
    auto *firstColumn = new QVBoxLayout(_first);
    firstColumn->setContentsMargins(0, 0, 0, 0);
    firstColumn->setSpacing(16);
    _second = new QWidget;
    _second->setObjectName(QStringLiteral("employee-form-second"));
    auto *secondColumn = new QVBoxLayout(_second);
    secondColumn->setContentsMargins(0, 0, 0, 0);
    secondColumn->setSpacing(16);
    _columns = new QBoxLayout(QBoxLayout::TopToBottom, _body);
    _columns->setContentsMargins(0, 0, 0, 0);
    _columns->setSpacing(16);
    // Equal stretches give the columns the same width side by side, and the top alignment keeps a
    // short column from being centred beside a taller one.
    _columns->addWidget(_first, 1, Qt::AlignTop);
    _columns->addWidget(_second, 1, Qt::AlignTop);

    // The bottom bar
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("employee-form-bar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(bar, [] {
        return QStringLiteral("QFrame#employee-form-bar { background: %1; border-top: 1px solid %2; }")
            .arg(cssColour(AppColors::card), cssColour(AppColors::border));
    });
    auto *barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(16, 12, 16, 12);
    _saveButton = new QPushButton(_employee ? EmployeesT::kSaveChanges : EmployeesT::kAdd);
    _saveButton->setObjectName(QStringLiteral("employee-form-save"));
    _saveButton->setCursor(Qt::PointingHandCursor);
    _saveButton->setFixedHeight(52);
    setThemedStyleSheet(_saveButton, [] {
        return QStringLiteral("QPushButton#employee-form-save { background: %1; color: %2; border: none; border-radius: 12px;"
                              " font-weight: 700; font-size: 15px; }"
                              "QPushButton#employee-form-save:disabled { background: %3; }")
            .arg(cssColour(AppColors::brand), cssColour(AppColors::onBrand), cssColour(AppColors::brand, 0.7));
    });
    // A child of the button but in no layout, so _setSaving places it by hand.
    _saveSpinner = new CircularProgress(22, 2.5, QColor::fromRgba(AppColors::onBrand), _saveButton);
    _saveSpinner->hide();
    // A signal cannot await a coroutine, so the task is started and left to run by itself.
    connect(_saveButton, &QPushButton::clicked, this, [this] { fireAndForget(save(), QStringLiteral("employees.save")); });
    barLayout->addWidget(employee_parts::centred(_saveButton, kMaxButtonWidth));
    layout->addWidget(bar);

    // The tiles were built with empty icons and texts, and the sections have no place yet. These
    // calls complete the form and need all the members set above.
    _renderPermissions();
    _renderAccount();
    _relayout();
}

// The tile and its check box both lead to setPermission: a press on the tile inverts the stored
// state, while the box passes the state it has just taken. A key without a known label shows the
// key itself.
QWidget *EmployeeFormScreen::_permissionTile(const QString &key)
{
    const std::optional<QString> label = employee_permissions::label(key);
    const std::optional<employee_permissions::PermissionInfo> info = employee_permissions::info(key);
    auto *tile = new PressFrame([this, key] { setPermission(key, !_permissions.contains(key)); });
    tile->setObjectName(QStringLiteral("employee-permission-") + key);
    tile->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    // Must stay the first item in the row, since the render method finds it by index 0.
    row->addWidget(new QLabel, 0, Qt::AlignVCenter); // the icon, drawn by _renderPermissions
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(text(label.value_or(key), 13, 600, AppColors::textPrimary));
    texts->addWidget(text(info ? info->description : QString(), 11, 400, AppColors::description, true));
    row->addLayout(texts, 1);
    auto *check = new QCheckBox;
    check->setObjectName(QStringLiteral("employee-permission-check-") + key);
    check->setCursor(Qt::PointingHandCursor);
    // clicked comes from the user and not from setChecked, so the redraw after a change does not
    // call back into setPermission.
    connect(check, &QCheckBox::clicked, this, [this, key](bool checked) { setPermission(key, checked); });
    row->addWidget(check, 0, Qt::AlignVCenter);
    // _renderPermissions goes through these two maps by key, so a tile has to be entered in both.
    _tiles.insert(key, tile);
    _checks.insert(key, check);
    return tile;
}

QWidget *EmployeeFormScreen::_accountTile()
{
    // Works like a permission tile: a press inverts the flag, the switch passes its own new state,
    // and both end in setActive.
    auto *tile = new PressFrame([this] { setActive(!_isActive); });
    tile->setObjectName(QStringLiteral("employee-account"));
    tile->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    // An empty label holding index 0, which _renderAccount replaces with the icon.
    row->addWidget(new QLabel, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Both texts start empty because they depend on the active flag; _renderAccount fills them in.
    _accountTitle = text(QString(), 13, 600, AppColors::textPrimary);
    _accountTitle->setObjectName(QStringLiteral("employee-account-title"));
    texts->addWidget(_accountTitle);
    _accountText = text(QString(), 11, 400, AppColors::description, true);
    _accountText->setObjectName(QStringLiteral("employee-account-text"));
    texts->addWidget(_accountText);
    row->addLayout(texts, 1);
    _switch = new ToggleSwitch;
    _switch->setObjectName(QStringLiteral("employee-account-switch"));
    connect(_switch, &ToggleSwitch::clicked, this, [this](bool checked) { setActive(checked); });
    row->addWidget(_switch, 0, Qt::AlignVCenter);
    _account = tile;
    return tile;
}

// Choosing a key twice changes nothing, as the set ignores duplicates. A key removed and chosen
// again goes to the end, so the order sent can differ from the order loaded.
void EmployeeFormScreen::setPermission(const QString &key, bool chosen)
{
    if (chosen)
        _permissions.insert(key);
    else
        _permissions.remove(key);
    _renderPermissions();
}

void EmployeeFormScreen::setActive(bool active)
{
    _isActive = active;
    _renderAccount();
}

void EmployeeFormScreen::_renderPermissions()
{
    // Redraws all tiles from _permissions, not just the one that changed, so tile, icon and check
    // box cannot drift apart.
    for (auto it = _tiles.constBegin(); it != _tiles.constEnd(); ++it) {
        const bool chosen = _permissions.contains(it.key());
        QFrame *tile = it.value();
        styleTile(tile, chosen, AppColors::brand);
        const auto info = employee_permissions::info(it.key());
        auto *icon = qobject_cast<QLabel *>(tile->layout()->itemAt(0)->widget());
        QLabel *fresh = tileIcon(info ? info->icon : QStringLiteral("info"), chosen ? AppColors::brand : AppColors::grey,
                                 QStringLiteral("employee-permission-icon"));
        // replaceWidget puts the new label at the same index and returns the old layout item,
        // which now belongs to the caller and is deleted here. The old label is a separate object
        // and goes when control returns to the event loop.
        delete static_cast<QHBoxLayout *>(tile->layout())->replaceWidget(icon, fresh);
        icon->deleteLater();
        // Needed after a press on the tile, which does not touch the check box itself.
        _checks.value(it.key())->setChecked(chosen);
    }
}

void EmployeeFormScreen::_renderAccount()
{
    const QRgb colour = _isActive ? QRgb(AppColors::positive) : AppColors::grey;
    // Passed as chosen in both states: a disabled account is tinted with grey and does not take
    // the plain look of an unchosen permission.
    styleTile(_account, true, colour);
    auto *icon = qobject_cast<QLabel *>(_account->layout()->itemAt(0)->widget());
    QLabel *fresh = tileIcon(_isActive ? QStringLiteral("verified_user") : QStringLiteral("person_off"), colour,
                             QStringLiteral("employee-account-icon"));
    delete static_cast<QHBoxLayout *>(_account->layout())->replaceWidget(icon, fresh);
    icon->deleteLater();
    _accountTitle->setText(_isActive ? EmployeesT::kAccountOn : EmployeesT::kAccountOff);
    _accountText->setText(_isActive ? EmployeesT::kAccountOnText : EmployeesT::kAccountOffText);
    // Brings the switch into line when the change came from a press on the tile.
    _switch->setChecked(_isActive);
}

void EmployeeFormScreen::showEvent(QShowEvent *event)
{
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. The focus then stays where the user left it, as it does when a field of the form
    // already has it.
    QWidget::showEvent(event);
    // The form opens ready for typing: the name first, Enter goes on to the number.
    if (!event->spontaneous() && !isAncestorOf(QApplication::focusWidget()))
        _name->lineEdit()->setFocus(Qt::OtherFocusReason);
}

void EmployeeFormScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Cheap on most resizes, since _relayout returns at once while the number of columns stays the
    // same.
    _relayout();
}

// Two columns from 850 wide: the information and the account at the start, the
// permissions beside them; narrower, the three sections one under the other.
void EmployeeFormScreen::_relayout()
{
    // The 32 are the content's side margins, 16 on each side: a screen 882 wide leaves 850 for the
    // form, up to the maximum width.
    const int area = std::min(kMaxContentWidth, width() - 32);
    const bool two = area >= kTwoColumnsFrom;
    // The sections have no parent until they are first placed. Testing for one lets the first call
    // through even when the wanted layout equals the initial value of _twoColumns.
    if (two == _twoColumns && _infoSection->parentWidget())
        return;
    _twoColumns = two;
    auto *first = static_cast<QVBoxLayout *>(_first->layout());
    auto *second = static_cast<QVBoxLayout *>(_second->layout());
    // Both columns are emptied before anything is added, so no old stretch or item remains.
    // addWidget then gives a section its new parent when it changes columns.
    clearLayout(first);
    clearLayout(second);
    first->addWidget(_infoSection);
    if (two) {
        first->addWidget(_accountSection);
        second->addWidget(_accessSection);
        second->addStretch(1);
    } else {
        first->addWidget(_accessSection);
        first->addWidget(_accountSection);
    }
    first->addStretch(1);
    // A hidden widget takes no room in a box layout, so the single column has no empty half or
    // extra spacing below it.
    _second->setVisible(two);
    _columns->setDirection(two ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void EmployeeFormScreen::keyPressEvent(QKeyEvent *event)
{
    // Qt::Key_Back is the back key of a phone or tablet; it leaves the form just as Escape does.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        back();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EmployeeFormScreen::back()
{
    // A second press while the screen is closing must not call _onClose again. The empty value
    // tells the caller that nothing was saved, where a successful save passes true. Leaving is
    // possible while a save is still running.
    if (_closed)
        return;
    _closed = true;
    if (_onClose)
        _onClose(std::any());
}

bool EmployeeFormScreen::_validate()
{
    // Both fields are checked before the result is formed, so both errors can show at once; an
    // empty text clears an earlier error. A stored number in another form, such as +98, has to be
    // corrected before any save.
    const bool nameOk = !_name->text().trimmed().isEmpty();
    _name->setErrorText(nameOk ? QString() : EmployeesT::kNameRequired);
    const bool phoneOk = isEmployeeMobile(_phone->text());
    _phone->setErrorText(phoneOk ? QString() : EmployeesT::kPhoneInvalid);
    return nameOk && phoneOk;
}

void EmployeeFormScreen::_setSaving(bool saving)
{
    // Sets the flag that save() tests, then locks the button and swaps its text for the spinner.
    // Calling it with false restores all of these.
    _saving = saving;
    _saveButton->setEnabled(!saving);
    _saveButton->setText(saving ? QString() : (_employee ? EmployeesT::kSaveChanges : EmployeesT::kAdd));
    _saveSpinner->setVisible(saving);
    // Centred each time it appears, since the button's width follows the window.
    if (saving)
        _saveSpinner->move((_saveButton->width() - _saveSpinner->width()) / 2,
                           (_saveButton->height() - _saveSpinner->height()) / 2);
}

QCoro::Task<void> EmployeeFormScreen::save()
{
    // One save at a time, and none after the screen has closed. The button is disabled meanwhile,
    // but save() can also be called directly.
    if (_saving || _closed)
        co_return;
    if (!_validate())
        co_return;
    // An employee needs at least one permission. This comes after the field checks, so the message
    // appears once name and number are accepted.
    if (_permissions.isEmpty()) {
        MySnackBar(this).show(EmployeesT::kChooseOne);
        co_return;
    }
    _setSaving(true);
    EmployeeDraft draft;
    // The id makes the repository update the employee; left unset, it creates one.
    if (_employee)
        draft.id = _employee->id;
    draft.name = _name->text().trimmed();
    draft.phone = _phone->text().trimmed();
    draft.isActive = _isActive;
    draft.permissions = _permissions;

    // The screen can be destroyed while the answer is awaited. This pointer lives in the
    // coroutine's frame and turns null then, so it must be tested before any member is used again.
    const QPointer<EmployeeFormScreen> self(this);
    // Stays empty when the call throws, which leads to the general failure text at the end.
    std::optional<ApiResult<Employee>> result;
    try {
        result = co_await _repository.save(std::move(draft));
    } catch (const std::exception &e) {
        qWarning().noquote() << "employees: the save failed:" << e.what();
    } catch (...) {
        qWarning().noquote() << "employees: the save failed";
    }
    // Left while saving: the answer has nowhere to go.
    if (!self || _closed)
        co_return;
    // Unlocks the form before the outcome is looked at, so after a failure the user can try again
    // with the values still in place.
    _setSaving(false);
    if (result && result->isSuccess) {
        // Set before the callback, which may remove the screen: a back() arriving during it then
        // does nothing, and no member is used after it returns.
        _closed = true;
        if (_onClose)
            _onClose(std::any(true));
        co_return;
    }
    // A message in the result takes precedence; without one, or after an exception, the general
    // text is shown.
    MySnackBar(this).show(result && result->message ? *result->message : EmployeesT::kSaveFailed);
}

} // namespace velmora

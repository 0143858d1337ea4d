#pragma once

#include "features/employees/domain/employee.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <any>
#include <functional>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace velmora {

class AppTextField;
class CircularProgress;
class EmployeeRepository;
class ToggleSwitch;

// The mobile number rule of the form: "09" and nine more Latin digits.
[[nodiscard]] bool isEmployeeMobile(const QString &text);

// Creates an employee or edits one: the name and mobile number, the permission keys and
// the account switch, in one column or two. The fields are checked only on save. A save
// that succeeds closes the page with true; every other way out closes it with nothing.
class EmployeeFormScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwoColumnsFrom = 850;
    static constexpr int kMaxContentWidth = 1120;
    static constexpr int kMaxButtonWidth = 1088;

    // `onClose` gets true after a save, an empty value otherwise (the back action).
    EmployeeFormScreen(EmployeeRepository &repository, std::optional<Employee> employee,
                       std::function<void(std::any)> onClose, QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<Employee> &employee() const { return _employee; }
    [[nodiscard]] const PermissionSet &permissions() const { return _permissions; }
    [[nodiscard]] bool isActive() const { return _isActive; }
    [[nodiscard]] bool isSaving() const { return _saving; }
    [[nodiscard]] bool isTwoColumns() const { return _twoColumns; }

    // Chooses or unchooses a permission key, as its tile does.
    void setPermission(const QString &key, bool chosen);
    void setActive(bool active);
    QCoro::Task<void> save();
    void back();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    [[nodiscard]] bool _validate();
    void _setSaving(bool saving);
    void _relayout();
    void _renderPermissions();
    void _renderAccount();
    [[nodiscard]] QWidget *_permissionTile(const QString &key);
    [[nodiscard]] QWidget *_accountTile();

    EmployeeRepository &_repository;
    std::optional<Employee> _employee;
    std::function<void(std::any)> _onClose;
    PermissionSet _permissions;
    bool _isActive = true;
    bool _saving = false;
    bool _twoColumns = false;
    bool _closed = false;

    QWidget *_body = nullptr;
    QBoxLayout *_columns = nullptr;
    QWidget *_first = nullptr;
    QWidget *_second = nullptr;
    QWidget *_infoSection = nullptr;
    QWidget *_accessSection = nullptr;
    QWidget *_accountSection = nullptr;
    AppTextField *_name = nullptr;
    AppTextField *_phone = nullptr;
    QHash<QString, QFrame *> _tiles;
    QHash<QString, QCheckBox *> _checks;
    QFrame *_account = nullptr;
    QLabel *_accountTitle = nullptr;
    QLabel *_accountText = nullptr;
    ToggleSwitch *_switch = nullptr;
    QPushButton *_saveButton = nullptr;
    CircularProgress *_saveSpinner = nullptr;
};

} // namespace velmora

#pragma once

#include "core/network/api_result.h"
#include "features/employees/domain/employee.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

namespace velmora {

class ApiService;

// What a save sends: the form's values, for a new employee (no id) or an existing one.
struct EmployeeDraft {
    std::optional<qint64> id;
    QString name;
    QString phone;
    bool isActive = true;
    PermissionSet permissions;
};

// The owner's employees on the owner API. Transport failures and unreadable answers become
// failed results; any other error reaches the caller as it is (the pages catch it).
class EmployeeRepository {
public:
    explicit EmployeeRepository(ApiService &api);
    virtual ~EmployeeRepository() = default;
    Q_DISABLE_COPY_MOVE(EmployeeRepository)

    // In server order.
    virtual QCoro::Task<ApiResult<QList<Employee>>> getEmployees();
    // Creates the employee without an id, else updates it; gives the employee as stored.
    virtual QCoro::Task<ApiResult<Employee>> save(EmployeeDraft draft);
    // A 204 answer (the employee is gone, nothing to say) counts as success too.
    virtual QCoro::Task<ApiResult<bool>> remove(qint64 id);

    // The body of a save, its keys in the platform's order.
    [[nodiscard]] static Json saveBody(const EmployeeDraft &draft);

protected:
    // For stand-ins that answer without a server.
    EmployeeRepository() = default;

private:
    ApiService *_api = nullptr;
};

} // namespace velmora

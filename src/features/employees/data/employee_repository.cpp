/*
 * Turns calls on the employees path into typed results. A public method picks the verb, path and
 * body, and hands the pending call to a local coroutine that awaits it, turns a transport failure
 * into a failed result and passes any other answer on with a parser. The parsers share one check
 * of the outer object and throw EmployeeFormatError when the shape is wrong.
 */
#include "features/employees/data/employee_repository.h"

#include "core/network/api_service.h"

namespace velmora {
namespace {

const QString kEmployees = QStringLiteral("v4/employees");

QString employeePath(qint64 id) { return kEmployees + u'/' + QString::number(id); }

// Only transport failures become results here; the answer's own rules follow fromResponse.
template <typename T, typename Parse>
QCoro::Task<ApiResult<T>> request(QCoro::Task<HttpResponse> call, Parse parse)
{
    // Declared outside the try so that it is still there after the catch. The call and the parser
    // are taken by value and live in the coroutine's frame while it is suspended.
    HttpResponse response;
    try {
        response = co_await std::move(call);
    } catch (const TransportFailure &failure) {
        co_return ApiResult<T>::failureFromTransport(failure);
    }
    co_return ApiResult<T>::fromResponse(response, parse);
}

// Returns its argument unchanged, so the parsers can look up "data" knowing that the body is an
// object.
const Json &envelopeOf(const Json &body)
{
    if (!body.is_object())
        throw EmployeeFormatError("employees: the answer is not an object");
    return body;
}

// A missing or null "data" means no employees. One entry of the wrong shape fails the whole list,
// so a caller never gets part of it.
QList<Employee> listOf(const Json &body)
{
    QList<Employee> out;
    const Json *data = member(envelopeOf(body), "data");
    if (!data || data->is_null())
        return out;
    if (!data->is_array())
        throw EmployeeFormatError("employees: \"data\" must be a list");
    for (const Json &item : *data) {
        if (!item.is_object())
            throw EmployeeFormatError("employees: every entry must be an object");
        out.append(Employee::fromJson(item));
    }
    return out;
}

// Stricter than listOf: a save must give back the stored employee, so a missing or null "data" is
// an error here.
Employee employeeOf(const Json &body)
{
    const Json *data = member(envelopeOf(body), "data");
    if (!data || !data->is_object())
        throw EmployeeFormatError("employees: the answer carries no employee");
    return Employee::fromJson(*data);
}

QCoro::Task<ApiResult<bool>> removal(QCoro::Task<HttpResponse> call)
{
    HttpResponse response;
    try {
        response = co_await std::move(call);
    } catch (const TransportFailure &failure) {
        co_return ApiResult<bool>::failureFromTransport(failure);
    }
    // No content: the employee is gone and the server has nothing to add.
    if (response.statusCode == 204)
        co_return ApiResult<bool>::success(true);
    co_return ApiResult<bool>::fromResponse(response, [](const Json &) { return true; });
}

} // namespace

EmployeeRepository::EmployeeRepository(ApiService &api)
    : _api(&api)
{
}

// The array is created explicitly, so an empty set is sent as [] and not as null. Keys go out in
// the set's own order. The id is not in the body; save puts it in the path.
Json EmployeeRepository::saveBody(const EmployeeDraft &draft)
{
    Json permissions = Json::array();
    for (const QString &key : draft.permissions.values())
        permissions.push_back(toStd(key));
    Json body = Json::object();
    body["name"] = toStd(draft.name);
    body["phone"] = toStd(draft.phone);
    body["status"] = draft.isActive;
    body["permissions"] = std::move(permissions);
    return body;
}

QCoro::Task<ApiResult<QList<Employee>>> EmployeeRepository::getEmployees()
{
    return request<QList<Employee>>(_api->get(kEmployees), listOf);
}

QCoro::Task<ApiResult<Employee>> EmployeeRepository::save(EmployeeDraft draft)
{
    RequestBody body(saveBody(draft));
    // A draft with id 7 is put to v4/employees/7; one without an id is posted to the list's path.
    if (draft.id)
        return request<Employee>(_api->put(employeePath(*draft.id), std::move(body)), employeeOf);
    return request<Employee>(_api->post(kEmployees, std::move(body)), employeeOf);
}

QCoro::Task<ApiResult<bool>> EmployeeRepository::remove(qint64 id)
{
    return removal(_api->del(employeePath(id)));
}

} // namespace velmora

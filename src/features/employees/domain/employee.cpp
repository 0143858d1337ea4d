#include "features/employees/domain/employee.h"

#include "core/utils/input_formatters.h"

#include <limits>

namespace velmora {

PermissionSet::PermissionSet(std::initializer_list<QString> keys)
{
    for (const QString &key : keys)
        insert(key);
}

bool PermissionSet::insert(const QString &key)
{
    if (_keys.contains(key))
        return false;
    _keys.append(key);
    return true;
}

bool PermissionSet::remove(const QString &key)
{
    return _keys.removeOne(key);
}

namespace {

// The text form of a value; "" when it is absent or null.
QString employeeTextOf(const Json &object, const char *key)
{
    const Json *value = member(object, key);
    return value && !value->is_null() ? jsonText(*value) : QString();
}

} // namespace

Employee Employee::fromJson(const Json &json)
{
    if (!json.is_object())
        throw EmployeeFormatError("employee: not an object");
    const Json *id = member(json, "id");
    if (!id || !id->is_number_integer()
        || (id->is_number_unsigned() && id->get<quint64>() > quint64(std::numeric_limits<qint64>::max())))
        throw EmployeeFormatError("employee: \"id\" must be a whole number");
    Employee e;
    e.id = id->get<qint64>();
    e.name = employeeTextOf(json, "name");
    e.phone = employeeTextOf(json, "phone");
    // A number sent as a JSON number has lost its leading 0 (9121110001): it is mended as a
    // pasted number is, or the form could neither save it nor take a digit typed after it. A
    // text is the platform's own and stays as sent.
    if (const Json *phone = member(json, "phone"); phone && phone->is_number())
        e.phone = normalisedPhoneNumber(e.phone);
    const Json *status = member(json, "status");
    e.isActive = status
                 && ((status->is_boolean() && status->get<bool>()) || (status->is_number() && status->get<double>() == 1.0));
    if (const Json *permissions = member(json, "permissions"); permissions && !permissions->is_null()) {
        if (!permissions->is_array())
            throw EmployeeFormatError("employee: \"permissions\" must be a list");
        for (const Json &entry : *permissions)
            e.permissions.insert(jsonText(entry));
    }
    return e;
}

} // namespace velmora

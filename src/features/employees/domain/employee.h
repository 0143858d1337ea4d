#pragma once

#include "core/json/json.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <stdexcept>

namespace velmora {

// A set of permission keys that remembers the order in which they entered it: the keys as the
// server listed them, then the ones chosen later, in the order of choosing. Keys the program
// does not know stay in it like any other.
class PermissionSet {
public:
    PermissionSet() = default;
    PermissionSet(std::initializer_list<QString> keys);

    // False when the key was already in the set (its place does not change).
    bool insert(const QString &key);
    bool remove(const QString &key);
    [[nodiscard]] bool contains(const QString &key) const { return _keys.contains(key); }
    [[nodiscard]] bool isEmpty() const { return _keys.isEmpty(); }
    [[nodiscard]] qsizetype size() const { return _keys.size(); }
    [[nodiscard]] const QStringList &values() const { return _keys; }

    bool operator==(const PermissionSet &) const = default;

private:
    QStringList _keys;
};

// One employee of the owner, as the owner API lists it.
struct Employee {
    qint64 id = 0;
    QString name;
    QString phone;
    bool isActive = false;
    PermissionSet permissions;

    bool operator==(const Employee &) const = default;

    // Throws EmployeeFormatError when "id" is not a whole number or "permissions" is
    // neither absent, null nor a list.
    [[nodiscard]] static Employee fromJson(const Json &json);
};

// A broken rule of the employee format; its text is only logged.
class EmployeeFormatError final : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace velmora

#pragma once

#include "core/json/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace velmora {

// A saved delivery address of a phone-order customer.
struct PhoneOrderAddress {
    qint64 id = 0;
    QString body;

    bool operator==(const PhoneOrderAddress &) const = default;

    // "id" is required and must be a number (its fraction dropped); throws otherwise.
    [[nodiscard]] static PhoneOrderAddress fromJson(const Json &json);
};

// What the platform knows of a mobile number at this store.
struct PhoneOrderCustomer {
    bool exists = false; // the customer is known to the store
    QString phone;
    QString name;
    QList<PhoneOrderAddress> addresses;
    qint64 orderCount = 0;
    qint64 totalOrderPrice = 0; // toman
    QString lastOrderLabel = QStringLiteral("-");

    bool operator==(const PhoneOrderCustomer &) const = default;

    // A value of the wrong kind throws, so the whole answer is unreadable.
    [[nodiscard]] static PhoneOrderCustomer fromJson(const Json &json);
    // A new address list and, when given, a new name; nothing else changes.
    [[nodiscard]] PhoneOrderCustomer copyWith(QList<PhoneOrderAddress> addresses,
                                              std::optional<QString> name = std::nullopt) const;
};

} // namespace velmora

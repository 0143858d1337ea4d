#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace velmora {

// One of the owner's stores as the store list gives it. Immutable; deliberately without
// value equality: two records of the same store (an old one and a fresh one) are told
// apart by nothing but their fields, so callers that look for "the same store" compare `id`.
struct Store {
    static constexpr int kStatusClosed = 0;
    static constexpr int kStatusOpen = 2;

    qint64 id = 0;
    QString name;
    QString address;
    QString phone;
    QString emergencyPhone;
    std::optional<QString> logo; // the logo picture's address
    int status = kStatusClosed;  // 0 closed; any other value counts as open
    std::optional<bool> isActive;
    std::optional<QDateTime> closeUntil;
    qint64 minPayment = 0; // toman
    bool isDeliveryByPlatform = false;
    bool isCod = false;    // cash on delivery offered
    bool isPickup = false; // pickup at the store offered
    bool addOrder = false;

    // Closed for good (status 0) or until a time still ahead of `now`.
    [[nodiscard]] bool isClosed(const QDateTime &now = QDateTime::currentDateTime()) const;
    // Closed until a time still ahead of `now`, whatever the status says.
    [[nodiscard]] bool isClosedTemporarily(const QDateTime &now = QDateTime::currentDateTime()) const;

    // The last local day the store stays closed: the day of `closeUntil`, or the day before
    // when it is exactly local midnight (closed "until the end of today" ends at the next
    // midnight). None without a valid `closeUntil`.
    [[nodiscard]] std::optional<QDate> closedThroughDay() const;

    // Fields a copy may change; an empty one keeps the old value. `clearCloseUntil` wins
    // over `closeUntil`. id, logo, isActive, isDeliveryByPlatform and addOrder never change.
    struct Changes {
        std::optional<QString> name;
        std::optional<QString> address;
        std::optional<QString> phone;
        std::optional<QString> emergencyPhone;
        std::optional<int> status;
        std::optional<QDateTime> closeUntil;
        std::optional<qint64> minPayment;
        std::optional<bool> isCod;
        std::optional<bool> isPickup;
        bool clearCloseUntil = false;
    };
    [[nodiscard]] Store copyWith(const Changes &changes) const;
};

} // namespace velmora

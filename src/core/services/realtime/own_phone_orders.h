#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

namespace velmora {

// The phone orders this client has created. The platform announces each of them on the
// store's channel like one placed elsewhere, often before the create's answer arrives;
// the owner who has just saved it needs no alert for it. One per process.
class OwnPhoneOrders final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OwnPhoneOrders)
public:
    // A create on its way, from before its request until the handle goes; created() notes
    // the order the answer named.
    class Creation {
    public:
        Creation() = default;
        Creation(Creation &&other) noexcept;
        Creation &operator=(Creation &&other) noexcept;
        Creation(const Creation &) = delete;
        Creation &operator=(const Creation &) = delete;
        ~Creation();

        void created(qint64 storeId, qint64 orderId);

    private:
        friend class OwnPhoneOrders;
        explicit Creation(OwnPhoneOrders *owner);
        void _end();
        QPointer<OwnPhoneOrders> _owner;
    };

    explicit OwnPhoneOrders(QObject *parent = nullptr);

    [[nodiscard]] Creation begin();
    // Store and order id in their text forms, as an event carries them.
    [[nodiscard]] bool isOwn(const QString &storeId, const QString &orderId) const;
    [[nodiscard]] bool isCreating() const { return _creating > 0; }
    // Resumes once no create is on its way: at once when none is.
    QCoro::Task<void> settled();

Q_SIGNALS:
    void creationsEnded();

private:
    [[nodiscard]] static QString _key(const QString &storeId, const QString &orderId);
    int _creating = 0;
    QSet<QString> _created;
};

} // namespace velmora

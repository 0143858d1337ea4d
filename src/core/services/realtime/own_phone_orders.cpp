/*
 * Counts the creates under way and remembers the orders they produced. Each handle from begin()
 * holds one count until it ends, and settled() waits for the count to reach 0. Call created()
 * before the handle goes, so that whoever waited finds the order through isOwn().
 */
#include "core/services/realtime/own_phone_orders.h"

#include <QCoro/QCoroSignal>

#include <utility>

namespace velmora {

OwnPhoneOrders::Creation::Creation(OwnPhoneOrders *owner)
    : _owner(owner)
{
    ++owner->_creating;
}

// The source gives up its owner, so the count moves along and is released once.
OwnPhoneOrders::Creation::Creation(Creation &&other) noexcept
    : _owner(std::exchange(other._owner, nullptr))
{
}

OwnPhoneOrders::Creation &OwnPhoneOrders::Creation::operator=(Creation &&other) noexcept
{
    if (this != &other) {
        _end();
        _owner = std::exchange(other._owner, nullptr);
    }
    return *this;
}

OwnPhoneOrders::Creation::~Creation() { _end(); }

void OwnPhoneOrders::Creation::created(qint64 storeId, qint64 orderId)
{
    if (_owner)
        _owner->_created.insert(_key(QString::number(storeId), QString::number(orderId)));
}

void OwnPhoneOrders::Creation::_end()
{
    QPointer<OwnPhoneOrders> owner = std::exchange(_owner, nullptr);
    // Only the last create signals: with two under way, the first to end takes the count from 2 to
    // 1 silently.
    if (owner && --owner->_creating == 0)
        Q_EMIT owner->creationsEnded();
}

OwnPhoneOrders::OwnPhoneOrders(QObject *parent)
    : QObject(parent)
{
}

OwnPhoneOrders::Creation OwnPhoneOrders::begin() { return Creation(this); }

bool OwnPhoneOrders::isOwn(const QString &storeId, const QString &orderId) const
{
    return !orderId.isEmpty() && _created.contains(_key(storeId, orderId));
}

QCoro::Task<void> OwnPhoneOrders::settled()
{
    QPointer<OwnPhoneOrders> self(this);
    // Checked again after each wait, since a new create may have begun or this object may be gone.
    while (self && self->_creating > 0)
        co_await qCoro(self.data(), &OwnPhoneOrders::creationsEnded);
}

QString OwnPhoneOrders::_key(const QString &storeId, const QString &orderId)
{
    // The separator keeps pairs apart: 1 and 23 give "1:23", 12 and 3 give "12:3".
    return storeId + QLatin1Char(':') + orderId;
}

} // namespace velmora

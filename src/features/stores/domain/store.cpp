/*
 * Answers whether a store is closed at a given moment, works out its last closed day, and makes
 * changed copies of the record.
 */
#include "features/stores/domain/store.h"

namespace velmora {

bool Store::isClosed(const QDateTime &now) const
{
    return status == kStatusClosed || isClosedTemporarily(now);
}

bool Store::isClosedTemporarily(const QDateTime &now) const
{
    // The comparison is strict, so at the exact moment of `closeUntil` the store no longer counts
    // as temporarily closed.
    return closeUntil && closeUntil->isValid() && *closeUntil > now;
}

std::optional<QDate> Store::closedThroughDay() const
{
    if (!closeUntil || !closeUntil->isValid())
        return std::nullopt;
    const QDateTime local = closeUntil->toLocalTime();
    // Midnight is judged in local time, hence the conversion first. At UTC+03:30, 20:30 UTC on the
    // 10th is 00:00 on the 11th and gives the 10th; 18:30 local on the 11th gives the 11th.
    return local.time() == QTime(0, 0) ? local.date().addDays(-1) : local.date();
}

Store Store::copyWith(const Changes &changes) const
{
    Store copy = *this;
    if (changes.name)
        copy.name = *changes.name;
    if (changes.address)
        copy.address = *changes.address;
    if (changes.phone)
        copy.phone = *changes.phone;
    if (changes.emergencyPhone)
        copy.emergencyPhone = *changes.emergencyPhone;
    if (changes.status)
        copy.status = *changes.status;
    // An empty optional here means "keep", so it cannot also mean "remove"; that is why clearing
    // has its own flag, applied afterwards so that it overrides a new time.
    if (changes.closeUntil)
        copy.closeUntil = changes.closeUntil;
    if (changes.clearCloseUntil)
        copy.closeUntil.reset();
    if (changes.minPayment)
        copy.minPayment = *changes.minPayment;
    if (changes.isCod)
        copy.isCod = *changes.isCod;
    if (changes.isPickup)
        copy.isPickup = *changes.isPickup;
    return copy;
}

} // namespace velmora

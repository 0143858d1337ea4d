/*
 * Makes changed copies of the store state and finds a listed store by an id that may come as JSON,
 * a QVariant or a plain integer. Both loose lookups first reduce the id to an optional integer,
 * through the two helpers where it is a fraction or a text. The integer overload then does the
 * search, so an unreadable id ends as no store instead of matching a default such as 0.
 */
#include "features/stores/bloc/active_store_state.h"

#include <cmath>
#include <limits>

namespace velmora {

namespace {

// The limit as a double is 2^63, one above the largest qint64, so `>=` stops every value whose
// cast would overflow. 12.9 gives 12 and -12.9 gives -12; NaN and the infinities give nothing.
std::optional<qint64> truncated(double value)
{
    if (!std::isfinite(value) || std::abs(value) >= double(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(std::trunc(value));
}

std::optional<qint64> integerText(const QString &text)
{
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

ActiveStoreState ActiveStoreState::copyWith(Changes changes) const
{
    ActiveStoreState next = *this;
    if (changes.stores)
        next.stores = std::move(*changes.stores);
    if (changes.active)
        next.active = std::move(changes.active);
    // An empty `active` in the changes means keep, so removing the store needs this separate flag.
    if (changes.clearActive)
        next.active.reset();
    if (changes.initialized)
        next.initialized = *changes.initialized;
    if (changes.loading)
        next.loading = *changes.loading;
    next.error = std::move(changes.error);
    next.switchRefused = changes.switchRefused;
    if (changes.isSwitchLoading)
        next.isSwitchLoading = *changes.isSwitchLoading;
    if (changes.isUpdatingStoreStatus)
        next.isUpdatingStoreStatus = *changes.isUpdatingStoreStatus;
    return next;
}

std::optional<Store> ActiveStoreState::findStoreById(qint64 id) const
{
    for (const Store &s : stores)
        if (s.id == id)
            return s;
    return std::nullopt;
}

std::optional<Store> ActiveStoreState::findStoreById(const Json &id) const
{
    std::optional<qint64> wanted;
    if (id.is_number_integer())
        wanted = id.get<qint64>();
    else if (id.is_number_float())
        wanted = truncated(id.get<double>());
    else if (!id.is_null())
        wanted = integerText(jsonText(id));
    return wanted ? findStoreById(*wanted) : std::nullopt;
}

std::optional<Store> ActiveStoreState::findStoreById(const QVariant &id) const
{
    // A null variant of an integer type would convert to 0 below and search for store 0.
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    std::optional<qint64> wanted;
    switch (id.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        wanted = truncated(id.toDouble());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        wanted = id.toLongLong();
        break;
    default:
        // Texts land here, and so does a bool: it becomes "true", which is no integer and finds
        // nothing.
        if (id.canConvert<QString>())
            wanted = integerText(id.toString());
        break;
    }
    return wanted ? findStoreById(*wanted) : std::nullopt;
}

} // namespace velmora

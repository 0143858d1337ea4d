/*
 * Guards registration and lookup by type, and tears the singletons down in a fixed order.
 */
#include "core/di/service_registry.h"

#include <algorithm>

namespace velmora {

ServiceRegistry sl;

ServiceRegistry::Entry &ServiceRegistry::_add(std::type_index type, Kind kind)
{
    if (_entries.count(type))
        throw std::logic_error(std::string("ServiceRegistry: already registered: ") + type.name());
    Entry &entry = _entries[type];
    entry.kind = kind;
    return entry;
}

ServiceRegistry::Entry &ServiceRegistry::_find(std::type_index type, Kind kind)
{
    auto it = _entries.find(type);
    if (it == _entries.end())
        throw std::logic_error(std::string("ServiceRegistry: not registered: ") + type.name());
    // The kind decides which member of an entry is filled, so get() on a factory type stops here.
    if (it->second.kind != kind)
        throw std::logic_error(std::string("ServiceRegistry: registered with another lifetime: ") + type.name());
    return it->second;
}

void ServiceRegistry::reset()
{
    // A dependency is recorded before the singleton that asked for it: if making A looks up B, the
    // order is B, A, and A goes first here.
    for (auto it = _creationOrder.rbegin(); it != _creationOrder.rend(); ++it) {
        auto found = _entries.find(*it);
        if (found != _entries.end())
            found->second.instance.reset();
    }
    _creationOrder.clear();
    _entries.clear();
}

} // namespace velmora

#pragma once

#include <QString>

#include <any>
#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace velmora {

// The process-wide registry keyed by type. Lazy singletons are built at their first
// lookup and live until reset() (the end of the process); factories give the caller a
// new instance it owns. Creation functions resolve their own dependencies, so a lazy
// entry may name a type registered further down the list.
class ServiceRegistry {
public:
    enum class Kind { lazySingleton, factory, factoryWithParam };

    ServiceRegistry() = default;
    ServiceRegistry(const ServiceRegistry &) = delete;
    ServiceRegistry &operator=(const ServiceRegistry &) = delete;
    ~ServiceRegistry() { reset(); }

    template <typename T>
    void registerLazySingleton(std::function<std::unique_ptr<T>()> create)
    {
        auto &entry = _add(typeid(T), Kind::lazySingleton);
        entry.create = [create = std::move(create)]() -> std::shared_ptr<void> {
            return std::shared_ptr<T>(create().release());
        };
    }

    // An instance somebody else made; the registry keeps it alive.
    template <typename T>
    void registerInstance(std::shared_ptr<T> instance)
    {
        auto &entry = _add(typeid(T), Kind::lazySingleton);
        entry.instance = std::move(instance);
        _creationOrder.push_back(typeid(T));
    }

    template <typename T>
    void registerFactory(std::function<std::unique_ptr<T>()> create)
    {
        auto &entry = _add(typeid(T), Kind::factory);
        entry.factory = std::move(create);
    }

    template <typename T, typename P>
    void registerFactoryParam(std::function<std::unique_ptr<T>(P)> create)
    {
        auto &entry = _add(typeid(T), Kind::factoryWithParam);
        entry.factory = std::move(create);
    }

    template <typename T>
    [[nodiscard]] bool isRegistered() const
    {
        return _entries.count(typeid(T)) != 0;
    }

    // The lazy singleton of T, created on first lookup.
    template <typename T>
    [[nodiscard]] T &get()
    {
        Entry &entry = _find(typeid(T), Kind::lazySingleton);
        if (!entry.instance) {
            if (entry.creating)
                throw std::logic_error("ServiceRegistry: dependency cycle while creating " + std::string(typeid(T).name()));
            entry.creating = true;
            try {
                auto made = entry.create();
                entry.creating = false;
                // The entry may have moved if the creation registered more types.
                Entry &again = _find(typeid(T), Kind::lazySingleton);
                again.instance = std::move(made);
                _creationOrder.push_back(typeid(T));
                return *static_cast<T *>(again.instance.get());
            } catch (...) {
                _find(typeid(T), Kind::lazySingleton).creating = false;
                throw;
            }
        }
        return *static_cast<T *>(entry.instance.get());
    }

    // A new instance from T's factory; the caller owns it.
    template <typename T>
    [[nodiscard]] std::unique_ptr<T> create()
    {
        Entry &entry = _find(typeid(T), Kind::factory);
        return std::any_cast<std::function<std::unique_ptr<T>()> &>(entry.factory)();
    }

    template <typename T, typename P>
    [[nodiscard]] std::unique_ptr<T> create(P param)
    {
        Entry &entry = _find(typeid(T), Kind::factoryWithParam);
        return std::any_cast<std::function<std::unique_ptr<T>(P)> &>(entry.factory)(std::move(param));
    }

    // Destroys the singletons in reverse order of creation and forgets every entry.
    void reset();

private:
    struct Entry {
        Kind kind = Kind::lazySingleton;
        std::function<std::shared_ptr<void>()> create;
        std::shared_ptr<void> instance;
        std::any factory;
        bool creating = false;
    };

    Entry &_add(std::type_index type, Kind kind);
    Entry &_find(std::type_index type, Kind kind);

    std::unordered_map<std::type_index, Entry> _entries;
    std::vector<std::type_index> _creationOrder;
};

// The one registry of the process.
extern ServiceRegistry sl;

} // namespace velmora

#pragma once
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace orv {

// Type-keyed container: lazy process-wide singletons and per-lookup factories.
// A lookup of an unregistered type is a programming error and throws
// std::logic_error naming the type.
class ServiceLocator {
public:
    template <typename T>
    using Factory = std::function<std::shared_ptr<T>(ServiceLocator&)>;

    template <typename T>
    void registerLazySingleton(Factory<T> make)
    {
        put(typeid(T), Lifetime::Singleton, erase(std::move(make)));
    }

    template <typename T>
    void registerFactory(Factory<T> make)
    {
        put(typeid(T), Lifetime::PerLookup, erase(std::move(make)));
    }

    // Looking up Alias gives the very object registered as Target.
    template <typename Alias, typename Target>
        requires std::derived_from<Target, Alias>
    void registerAlias()
    {
        put(typeid(Alias), Lifetime::PerLookup, [](ServiceLocator& s) {
            std::shared_ptr<Alias> p = s.get<Target>();
            return std::static_pointer_cast<void>(p);
        });
    }

    template <typename T>
    std::shared_ptr<T> get()
    {
        return std::static_pointer_cast<T>(resolve(typeid(T)));
    }

    template <typename T>
    bool isRegistered() const
    {
        return entries_.contains(typeid(T));
    }

    void clear() { entries_.clear(); }

private:
    enum class Lifetime { Singleton, PerLookup };
    using ErasedFactory = std::function<std::shared_ptr<void>(ServiceLocator&)>;

    struct Entry {
        Lifetime lifetime;
        ErasedFactory make;
        std::shared_ptr<void> instance;
        bool building = false;
    };

    template <typename T>
    static ErasedFactory erase(Factory<T> make)
    {
        return [make = std::move(make)](ServiceLocator& s) {
            return std::static_pointer_cast<void>(make(s));
        };
    }

    void put(std::type_index type, Lifetime lifetime, ErasedFactory make);
    std::shared_ptr<void> resolve(std::type_index type);

    std::unordered_map<std::type_index, Entry> entries_;
};

// The process-wide container, filled once at start-up.
ServiceLocator& serviceLocator();

} // namespace orv

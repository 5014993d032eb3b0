#pragma once

#include "NubrellExtensionBootstrapping.h"

#include <QString>

#include <optional>

// Classes found by name at run time: each entry is registered under a plain name by the code that
// defines the class (usually through NUBRELL_REGISTER_CLASS at namespace scope) and records whether
// the class conforms to NubrellExtensionBootstrapping, with its install function when it does.
// Only compiled-in classes are found; nothing is ever loaded from a path.
//
// A registration in a static library is dropped by the linker when nothing else in its object file
// is referenced; self-registering classes therefore live in shared libraries (or are linked as
// objects).
class NubrellClassRegistry {
public:
    NubrellClassRegistry() = delete;

    struct Entry {
        bool conformsToBootstrapping = false;
        void (*install)() = nullptr;
    };

    // Registers a class under a name; false (and the first registration kept) when the name is
    // taken or empty. Names are matched exactly.
    static bool registerClass(const QString &name, Entry entry);

    template <typename T>
    static bool registerClass(const QString &name) {
        if constexpr (std::is_base_of_v<NubrellExtensionBootstrapping, T>) {
            static_assert(ConformsToNubrellExtensionBootstrapping<T>,
                          "a NubrellExtensionBootstrapping class needs static void install()");
            return registerClass(name, Entry{true, &T::install});
        } else {
            return registerClass(name, Entry{});
        }
    }

    // The class registered under exactly this name.
    static std::optional<Entry> lookup(const QString &name);
};

// Registers a class by name while the program or the shared library holding this line is loaded.
#define NUBRELL_REGISTER_CLASS(Type, Name) NUBRELL_REGISTER_CLASS_AT_(Type, Name, __COUNTER__)
#define NUBRELL_REGISTER_CLASS_AT_(Type, Name, N) NUBRELL_REGISTER_CLASS_AT2_(Type, Name, N)
#define NUBRELL_REGISTER_CLASS_AT2_(Type, Name, N)                                                    \
    namespace {                                                                                      \
    [[maybe_unused]] const bool nubrellClassRegistered##N =                                          \
        NubrellClassRegistry::registerClass<Type>(QString::fromUtf8(Name));                           \
    }

#pragma once

#include <concepts>
#include <type_traits>

// What a bootstrap class declares: it derives from this marker and provides a class-level
// `static void install()`, which sets up the optional features and fills NubrellExtensionRegistry.
// The loader finds the class by the name it was registered under (NubrellClassRegistry) and calls
// install() only when the class declares this conformance.
struct NubrellExtensionBootstrapping {
protected:
    NubrellExtensionBootstrapping() = default;
};

template <typename T>
concept ConformsToNubrellExtensionBootstrapping =
    std::is_base_of_v<NubrellExtensionBootstrapping, T> && requires {
        { T::install() } -> std::same_as<void>;
    };

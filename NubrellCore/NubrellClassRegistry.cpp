/*
 * Keeps a function-local map from class name to entry, which registerClass() fills and lookup()
 * reads, handing out a copy.
 */
#include "NubrellClassRegistry.h"

#include <map>

namespace {

// Function-local, so registrations made while other libraries initialise find it constructed.
std::map<QString, NubrellClassRegistry::Entry> &classes() {
    static std::map<QString, NubrellClassRegistry::Entry> instance;
    return instance;
}

} // namespace

bool NubrellClassRegistry::registerClass(const QString &name, Entry entry) {
    if (name.isEmpty())
        return false;
    // emplace leaves an existing key untouched and reports false in `second`, so a repeated name
    // changes nothing.
    return classes().emplace(name, entry).second;
}

std::optional<NubrellClassRegistry::Entry> NubrellClassRegistry::lookup(const QString &name) {
    const auto found = classes().find(name);
    if (found == classes().end())
        return std::nullopt;
    return found->second;
}

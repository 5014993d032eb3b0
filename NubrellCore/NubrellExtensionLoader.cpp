#include "NubrellExtensionLoader.h"

#include "NubrellClassRegistry.h"
#include "foundation/PropertyList.h"

#include <optional>

namespace {

std::optional<QString> bootstrapClassName(const Platform::Bundle &bundle) {
    // A value of another type under the key counts as no value.
    const QVariant info = bundle.infoValue(NubrellExtensionLoader::bootstrapInfoKey);
    if (info.typeId() == QMetaType::QString)
        return info.toString();

    const auto resource = bundle.pathForResource(NubrellExtensionLoader::bootstrapResourceName, QStringLiteral("plist"));
    if (!resource)
        return std::nullopt;
    const auto dictionary = Platform::PropertyList::readDictionaryFile(*resource);
    if (!dictionary)
        return std::nullopt;
    const QVariant name = dictionary->value(QStringLiteral("BootstrapClass"));
    if (name.typeId() != QMetaType::QString)
        return std::nullopt;
    return name.toString();
}

} // namespace

void NubrellExtensionLoader::loadConfiguredModule(const Platform::Bundle &bundle) {
    // The name is used as written: an empty text stops here (the resource is not consulted after
    // an empty Info.plist value), and surrounding spaces are part of the name.
    const auto name = bootstrapClassName(bundle);
    if (!name || name->isEmpty())
        return;
    const auto entry = NubrellClassRegistry::lookup(*name);
    if (!entry || !entry->conformsToBootstrapping || !entry->install)
        return;
    entry->install();
}

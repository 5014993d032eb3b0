/*
 * Keeps the process-wide services holder and links the theme stored in the user defaults to the
 * settings list and the extension registry. The chosen theme is not cached: selectedTheme() reads
 * the defaults again on each call. That is why selectCustomization() stores the new value before
 * it calls installRenderServices(), which builds the providers from whatever is stored at that
 * moment.
 */
#include "bootstrap/OptionalFeatureServices.h"

#include "NubrellExtensionRegistry.h"
#include "bootstrap/NubrellKestoRegistry.h"
#include "bootstrap/OptionalCustomizationError.h"
#include "foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QThread>

const QString OptionalFeatureServices::defaultSelectedThemeKey = QStringLiteral("SelectedOptionalTheme");

namespace {

std::shared_ptr<OptionalFeatureServices> &sharedServices() {
    // Function-local, so it is constructed on first use, whatever the order of static
    // initialization; it starts out null.
    static std::shared_ptr<OptionalFeatureServices> services;
    return services;
}

} // namespace

OptionalFeatureServices::OptionalFeatureServices(std::shared_ptr<KnowledgeWorkspaceProviding> workspaceProvider,
                                                 Platform::UserDefaults &defaults, QString selectedThemeKey)
    : m_workspaceProvider(std::move(workspaceProvider)), m_defaults(defaults),
      m_selectedThemeKey(std::move(selectedThemeKey)) {}

OptionalFeatureServices::~OptionalFeatureServices() = default;

std::shared_ptr<OptionalFeatureServices> OptionalFeatureServices::shared() { return sharedServices(); }

void OptionalFeatureServices::setShared(std::shared_ptr<OptionalFeatureServices> services) {
    sharedServices() = std::move(services);
}

KestoThemeIdentifier OptionalFeatureServices::selectedTheme() const {
    const auto stored = m_defaults.stringForKey(m_selectedThemeKey);
    if (stored == QLatin1String("focus-dark"))
        return KestoThemeIdentifier::focusDark;
    if (stored == QLatin1String("blog-preview"))
        return KestoThemeIdentifier::blogPreview;
    return KestoThemeIdentifier::printClean;
}

QList<OptionalCustomizationChoice> OptionalFeatureServices::customizationChoices() const {
    QList<OptionalCustomizationChoice> choices;
    for (KestoThemeIdentifier theme : KestoTheme::allCases())
        choices.append(OptionalCustomizationChoice(KestoTheme::rawValue(theme), KestoTheme::displayName(theme)));
    return choices;
}

std::optional<QString> OptionalFeatureServices::selectedCustomizationID() const {
    // Asks the virtual list, so a subclass that offers no choices reports no selection either.
    if (customizationChoices().isEmpty())
        return std::nullopt;
    return KestoTheme::rawValue(selectedTheme());
}

QCoro::Task<void> OptionalFeatureServices::selectCustomization(QString id) {
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    const auto theme = KestoTheme::fromRawValue(id);
    // A throw in a coroutine is kept in the task and surfaces where the caller awaits it.
    if (!theme)
        throw OptionalCustomizationError();
    m_defaults.setValue(m_selectedThemeKey, KestoTheme::rawValue(*theme));
    installRenderServices();
    // Nothing here suspends, and a QCoro task starts at once, so the new theme is installed by the
    // time the call returns.
    co_return;
}

void OptionalFeatureServices::installRenderServices() {
    NubrellExtensionRegistry::install(NubrellKestoRegistry::customizationProviders(selectedTheme()),
                                      NubrellKestoRegistry::exporters());
}

#pragma once

#include "themes/KestoThemeIdentifier.h"
#include "themes/OptionalCustomizationChoice.h"
#include "workspace/KnowledgeWorkspaceProviding.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace Platform {
class UserDefaults;
}

// The one holder, made by the feature bootstrap, through which the settings and the workspace
// command reach the optional features: the workspace manager, the theme choices and the chosen
// theme (stored under "SelectedOptionalTheme"). Main thread only.
class OptionalFeatureServices {
public:
    // Defined in the feature library only, so no other library carries a copy of it.
    static const QString defaultSelectedThemeKey;

    OptionalFeatureServices(std::shared_ptr<KnowledgeWorkspaceProviding> workspaceProvider,
                            Platform::UserDefaults &defaults, QString selectedThemeKey = defaultSelectedThemeKey);
    virtual ~OptionalFeatureServices();

    // Absent until the bootstrap has run; a later run replaces it. Shared, so a window built
    // around the old holder's workspace keeps it alive.
    static std::shared_ptr<OptionalFeatureServices> shared();
    static void setShared(std::shared_ptr<OptionalFeatureServices> services);

    const std::shared_ptr<KnowledgeWorkspaceProviding> &workspaceProvider() const { return m_workspaceProvider; }
    Platform::UserDefaults &defaults() const { return m_defaults; }
    const QString &selectedThemeKey() const { return m_selectedThemeKey; }

    // Read from the defaults on every use: exactly "focus-dark" or "blog-preview", anything else
    // (another text, not a text, missing) is Print Clean.
    KestoThemeIdentifier selectedTheme() const;
    // The catalogue, in its order, whatever is stored.
    virtual QList<OptionalCustomizationChoice> customizationChoices() const;
    // The raw value of selectedTheme(); absent only without choices.
    virtual std::optional<QString> selectedCustomizationID() const;

    // Stores the choice, then installs the render services again (also for the theme already
    // chosen). Throws OptionalCustomizationError for an id that is none of the three (exact
    // match); nothing is stored and the registry is left as it was.
    virtual QCoro::Task<void> selectCustomization(QString id);

    // The registry's providers (the chosen theme's) and exporters, replaced in one operation;
    // the PDF preview renderer stays.
    void installRenderServices();

private:
    std::shared_ptr<KnowledgeWorkspaceProviding> m_workspaceProvider;
    Platform::UserDefaults &m_defaults;
    QString m_selectedThemeKey;
};

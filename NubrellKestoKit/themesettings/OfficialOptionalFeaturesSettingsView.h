#pragma once

#include <QWidget>

#include <memory>

class OptionalFeatureServices;
class OptionalFeaturesSettingsSection;

// What the settings window's Preview pane shows below its own rows: the theme section when the
// optional-feature services exist (the bootstrap has run), otherwise nothing.
class OfficialOptionalFeaturesSettingsView : public QWidget {
    Q_OBJECT

public:
    // Over OptionalFeatureServices::shared() as it is now.
    explicit OfficialOptionalFeaturesSettingsView(QWidget *parent = nullptr);
    // Over the given services (none: nothing shown).
    explicit OfficialOptionalFeaturesSettingsView(std::shared_ptr<OptionalFeatureServices> services,
                                                  QWidget *parent = nullptr);

    // The section, absent without services.
    OptionalFeaturesSettingsSection *section() const { return m_section; }

private:
    OptionalFeaturesSettingsSection *m_section = nullptr;
};

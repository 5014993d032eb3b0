/*
 * Hosts the theme section in a layout without margins, deciding once, at construction, whether
 * there is a section to show.
 */
#include "themesettings/OfficialOptionalFeaturesSettingsView.h"

#include "bootstrap/OptionalFeatureServices.h"
#include "themesettings/OptionalFeaturesSettingsSection.h"

#include <QVBoxLayout>

OfficialOptionalFeaturesSettingsView::OfficialOptionalFeaturesSettingsView(QWidget *parent)
    : OfficialOptionalFeaturesSettingsView(OptionalFeatureServices::shared(), parent) {}

OfficialOptionalFeaturesSettingsView::OfficialOptionalFeaturesSettingsView(
    std::shared_ptr<OptionalFeatureServices> services, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("optionalFeaturesSettings"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without services the section pointer stays null and the layout empty; services created later
    // do not add a section to this view.
    if (services) {
        m_section = new OptionalFeaturesSettingsSection(std::move(services), this);
        layout->addWidget(m_section);
    }
}

/*
 * Builds a page theme's customization by using the theme's raw value as file name, identifier
 * suffix and article class suffix, with the file read in the background.
 */
#include "themes/ThemeCustomizationProvider.h"

#include "KestoResourceBundle.h"
#include "foundation/BackgroundWork.h"
#include "foundation/FileReader.h"
#include "themes/ThemeError.h"

QString ThemeCustomizationProvider::identifier() const {
    return QStringLiteral("kesto.theme.") + KestoTheme::rawValue(m_theme);
}

QString ThemeCustomizationProvider::displayName() const { return KestoTheme::displayName(m_theme); }

QCoro::Task<RenderCustomization> ThemeCustomizationProvider::customization(RenderContext) {
    const QString raw = KestoTheme::rawValue(m_theme);
    const QString id = identifier();
    // The work captures copies of both strings and not the provider, so it does not touch the
    // provider's members from the other thread.
    auto reading = runInBackground([raw, id] {
        const auto &bundle = kestoResourceBundle();
        const auto path = bundle ? bundle->pathForResource(raw, QStringLiteral("css")) : std::nullopt;
        if (!path)
            throw ThemeError::resourceMissing(raw);
        return RenderCustomization(id, Platform::FileReader::readUtf8(*path), {QStringLiteral("theme-") + raw});
    });
    co_return co_await std::move(reading);
}

#pragma once

#include "RenderCustomizationProviding.h"
#include "themes/KestoThemeIdentifier.h"

// The customization of one page theme: its style sheet from the kit's bundle and the article
// class "theme-<raw value>".
class ThemeCustomizationProvider : public RenderCustomizationProviding {
public:
    explicit ThemeCustomizationProvider(KestoThemeIdentifier theme) : m_theme(theme) {}

    KestoThemeIdentifier theme() const { return m_theme; }
    QString identifier() const override;   // "kesto.theme.<raw value>"
    QString displayName() const override;

    // Reads "<raw value>.css" anew on every call, off the main thread; the context is ignored.
    // Throws ThemeError::resourceMissing (no style sheet, or no bundle at all) or
    // Platform::FileReadError (unreadable, not UTF-8).
    QCoro::Task<RenderCustomization> customization(RenderContext context) override;

private:
    KestoThemeIdentifier m_theme;
};

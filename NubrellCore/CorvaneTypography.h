#pragma once

#include "RenderCustomization.h"

#include <QList>
#include <QString>
#include <QUrl>

// Corvane's look: the font files the application registers for its interface, and the reader and
// PDF page themes, each placed before a provider's customization so the provider can override it.
class CorvaneTypography {
public:
    CorvaneTypography() = delete;

    // InstrumentSerif.ttf, then IBMPlexMono.ttf, as far as the core's bundle holds them.
    static QList<QUrl> appFontURLs();

    // The theme's class first, then the given classes; the font face and the theme's CSS, a line
    // feed, then the given CSS. The identifier passes unchanged.
    static RenderCustomization pdfCustomization(const RenderCustomization &combining);
    static RenderCustomization readerCustomization(const RenderCustomization &combining);

    // "@font-face {…}" embedding Instrument Serif as a data URI; computed once per process, empty
    // when the font is missing or unreadable.
    static const QString &fontFaceRule();
    // Test seam: the next fontFaceRule() computes the rule again.
    static void resetFontFaceRuleForTesting();
    static const QString &pdfThemeCSS();
    static const QString &readerThemeCSS();
};

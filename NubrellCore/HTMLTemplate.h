#pragma once

#include "RenderCustomization.h"

#include <QString>
#include <QStringList>

// Wraps a body into the complete page: policy with a fresh script nonce, title, styles, the
// article with its classes, the page scripts and the render-state script.
class HTMLTemplate {
public:
    HTMLTemplate() = delete;

    static QString build(const QString &bodyHTML, const QString &title, const RenderCustomization &customization);

    // The resource "template.html" of the core's bundle, or the built-in page.
    static QString loadPageTemplate();
    static const QString &builtInPageTemplate();
    // 32 upper-case hexadecimal digits, new for every call.
    static QString makeNonce();
};

// Trimmed names made only of letters, marks, digits, "-" and "_", joined by single spaces.
QString sanitizedArticleClasses(const QStringList &names);
// "&", "<", ">", "\"" and "'", in this order.
QString escapeHTML(const QString &text);
// The localized form of a page-chrome text ("Generated preview chrome").
QString chromeText(const QString &text);

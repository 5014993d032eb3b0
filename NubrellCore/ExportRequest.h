#pragma once

#include "RenderContext.h"

#include <QString>
#include <QUrl>

// What an exporter is asked to write: the page already rendered for the export purpose.
class ExportRequest {
public:
    ExportRequest(QString html, RenderContext context, QUrl destinationURL)
        : m_html(std::move(html)), m_context(std::move(context)), m_destinationURL(std::move(destinationURL)) {}

    const QString &html() const { return m_html; }
    const RenderContext &context() const { return m_context; }
    const QUrl &destinationURL() const { return m_destinationURL; }

private:
    QString m_html;
    RenderContext m_context;
    QUrl m_destinationURL;
};

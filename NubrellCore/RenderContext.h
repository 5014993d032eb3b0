/*
 * Holds the source URL, title and purpose of one render as a value, filled at construction and
 * read through const accessors.
 */
#pragma once

#include "RenderPurpose.h"

#include <QString>
#include <QUrl>

#include <optional>

// What a customization provider is asked about.
class RenderContext {
public:
    RenderContext(std::optional<QUrl> sourceURL, QString title, RenderPurpose purpose)
        : m_sourceURL(std::move(sourceURL)), m_title(std::move(title)), m_purpose(purpose) {}

    const std::optional<QUrl> &sourceURL() const { return m_sourceURL; }
    const QString &title() const { return m_title; }
    RenderPurpose purpose() const { return m_purpose; }

    friend bool operator==(const RenderContext &a, const RenderContext &b);

private:
    // Empty when there is no URL, which compares unequal to a present but empty QUrl.
    std::optional<QUrl> m_sourceURL;
    QString m_title;
    RenderPurpose m_purpose;
};

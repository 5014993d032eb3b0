#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What a provider adds to a page: extra CSS and article class names.
class RenderCustomization {
public:
    RenderCustomization(std::optional<QString> identifier, QString additionalCSS, QStringList articleClassNames)
        : m_identifier(std::move(identifier)), m_additionalCSS(std::move(additionalCSS)),
          m_articleClassNames(std::move(articleClassNames)) {}

    // No identifier, empty CSS, no classes; built once on first use.
    static const RenderCustomization &none();

    const std::optional<QString> &identifier() const { return m_identifier; }
    const QString &additionalCSS() const { return m_additionalCSS; }
    const QStringList &articleClassNames() const { return m_articleClassNames; }

    friend bool operator==(const RenderCustomization &a, const RenderCustomization &b);

private:
    std::optional<QString> m_identifier;
    QString m_additionalCSS;
    QStringList m_articleClassNames;
};

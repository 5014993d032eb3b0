#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One Word document ready to be packed: the main document part, its hyperlink relationships and
// the title of the core properties.
class DOCXPackage {
public:
    struct Relationship {
        QString id;     // "rIdLink1", "rIdLink2", ...
        QString target; // the link's URL text

        friend bool operator==(const Relationship &, const Relationship &) = default;
    };

    DOCXPackage(QString title, QString documentXML, QList<Relationship> relationships)
        : m_title(std::move(title)), m_documentXML(std::move(documentXML)), m_relationships(std::move(relationships)) {}

    const QString &title() const { return m_title; }
    const QString &documentXML() const { return m_documentXML; }
    const QList<Relationship> &relationships() const { return m_relationships; }

    // The seven parts in package order, as (path, text), for the given creation time
    // ("YYYY-MM-DDThh:mm:ssZ").
    QList<std::pair<QString, QString>> parts(const QString &timestamp) const;

    // The stored ZIP archive of the parts, stamped with the current time. Throws DOCXExportError.
    QByteArray archiveData() const;

private:
    QString m_title;
    QString m_documentXML;
    QList<Relationship> m_relationships;
};

#pragma once

#include "export/DOCXPackage.h"
#include "richtext/AttributedText.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Builds the main document part (word/document.xml) of one conversion from imported paragraphs,
// collecting a relationship for each distinct web or mail link.
class WordDocumentBuilder {
public:
    QString documentXML(const QList<Platform::AttributedParagraph> &paragraphs);

    const QList<DOCXPackage::Relationship> &relationships() const { return m_relationships; }

    // "Heading1" to "Heading3", or none.
    static std::optional<QString> paragraphStyle(const Platform::AttributedParagraph &paragraph);

private:
    QString paragraphXML(const Platform::AttributedParagraph &paragraph);
    QString runXML(const Platform::AttributedRun &run);
    std::optional<QString> relationshipID(const QString &href);

    QList<DOCXPackage::Relationship> m_relationships;
    QHash<QString, QString> m_relationshipIDs;
};

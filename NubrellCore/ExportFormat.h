/*
 * A value of four strings describing an export target, set at construction and read through const
 * references. Equality looks at all four, not at the identifier alone.
 */
#pragma once

#include <QString>

// One export target.
class ExportFormat {
public:
    // Arguments are taken by value and moved on, so temporaries are not copied.
    ExportFormat(QString identifier, QString displayName, QString filenameExtension, QString mimeType)
        : m_identifier(std::move(identifier)), m_displayName(std::move(displayName)),
          m_filenameExtension(std::move(filenameExtension)), m_mimeType(std::move(mimeType)) {}

    const QString &identifier() const { return m_identifier; }
    const QString &displayName() const { return m_displayName; }
    // Without the leading dot: "pdf", "html", "docx".
    const QString &filenameExtension() const { return m_filenameExtension; }
    const QString &mimeType() const { return m_mimeType; }

    friend bool operator==(const ExportFormat &a, const ExportFormat &b);

private:
    QString m_identifier;
    QString m_displayName;
    QString m_filenameExtension;
    QString m_mimeType;
};

/*
 * Carries what the index derives from one file as a plain value: where it lies, its title and
 * tags, and a short excerpt. The constructor moves its arguments into the fields, only assignment
 * changes them afterwards, and the accessors return references that live no longer than the
 * object.
 */
#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// One Markdown file of a workspace. Ids are lower-cased relative paths and need not be unique:
// "Notes/A.md" and "notes/a.md" share one on a case-sensitive file system.
class WorkspaceDocument {
public:
    // Lets a ScannedFile hold an empty document until its scan succeeds.
    WorkspaceDocument() = default;
    WorkspaceDocument(QString id, QUrl url, QString title, QString relativePath, QString excerpt,
                      QStringList tags, std::optional<QDateTime> modifiedAt)
        : m_id(std::move(id)), m_url(std::move(url)), m_title(std::move(title)),
          m_relativePath(std::move(relativePath)), m_excerpt(std::move(excerpt)), m_tags(std::move(tags)),
          m_modifiedAt(std::move(modifiedAt)) {}

    const QString &id() const { return m_id; }
    const QUrl &url() const { return m_url; }
    const QString &title() const { return m_title; }
    const QString &relativePath() const { return m_relativePath; }
    const QString &excerpt() const { return m_excerpt; }
    const QStringList &tags() const { return m_tags; }
    const std::optional<QDateTime> &modifiedAt() const { return m_modifiedAt; }

    // Compares all seven fields, so two documents that share an id still differ by their URL or
    // path.
    bool operator==(const WorkspaceDocument &) const = default;

private:
    QString m_id;
    QUrl m_url;
    QString m_title;
    QString m_relativePath;
    QString m_excerpt;
    QStringList m_tags;
    std::optional<QDateTime> m_modifiedAt;
};

Q_DECLARE_METATYPE(WorkspaceDocument)

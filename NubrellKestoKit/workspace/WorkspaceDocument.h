#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// One Markdown file of a workspace. Ids are lower-cased relative paths and need not be unique:
// "Notes/A.md" and "notes/a.md" share one on a case-sensitive file system.
// The fields are shared as one block: search results, references and snapshots copy documents
// by the thousand, and one reference count is cheaper to touch than seven.
class WorkspaceDocument {
public:
    WorkspaceDocument();
    WorkspaceDocument(QString id, QUrl url, QString title, QString relativePath, QString excerpt,
                      QStringList tags, std::optional<QDateTime> modifiedAt);

    const QString &id() const { return d->id; }
    const QUrl &url() const { return d->url; }
    const QString &title() const { return d->title; }
    const QString &relativePath() const { return d->relativePath; }
    const QString &excerpt() const { return d->excerpt; }
    const QStringList &tags() const { return d->tags; }
    const std::optional<QDateTime> &modifiedAt() const { return d->modifiedAt; }

    bool operator==(const WorkspaceDocument &other) const;

private:
    struct Data : QSharedData {
        QString id;
        QUrl url;
        QString title;
        QString relativePath;
        QString excerpt;
        QStringList tags;
        std::optional<QDateTime> modifiedAt;
    };
    QSharedDataPointer<Data> d;
};

Q_DECLARE_METATYPE(WorkspaceDocument)

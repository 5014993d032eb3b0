/*
 * Fills the shared block at construction and compares documents field by field. Even a default
 * document gets a block, so the getters can read through d without a null check.
 */
#include "workspace/WorkspaceDocument.h"

WorkspaceDocument::WorkspaceDocument() : d(new Data) {}

WorkspaceDocument::WorkspaceDocument(QString id, QUrl url, QString title, QString relativePath, QString excerpt,
                                     QStringList tags, std::optional<QDateTime> modifiedAt)
    : d(new Data) {
    d->id = std::move(id);
    d->url = std::move(url);
    d->title = std::move(title);
    d->relativePath = std::move(relativePath);
    d->excerpt = std::move(excerpt);
    d->tags = std::move(tags);
    d->modifiedAt = std::move(modifiedAt);
}

bool WorkspaceDocument::operator==(const WorkspaceDocument &other) const {
    const Data &a = *d, &b = *other.d;
    // Copies that still share a block are equal without a look at the fields.
    return &a == &b || (a.id == b.id && a.url == b.url && a.title == b.title && a.relativePath == b.relativePath &&
                        a.excerpt == b.excerpt && a.tags == b.tags && a.modifiedAt == b.modifiedAt);
}

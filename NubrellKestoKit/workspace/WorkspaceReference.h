#pragma once

#include "workspace/WorkspaceDocument.h"

// One resolved link from one workspace document to another. The id names the link's position in
// its source ("a.md->b.md#3"), so it changes when the source is edited: never persist it.
class WorkspaceReference {
public:
    WorkspaceReference() = default;
    WorkspaceReference(QString id, WorkspaceDocument source, WorkspaceDocument target, QString context)
        : m_id(std::move(id)), m_source(std::move(source)), m_target(std::move(target)),
          m_context(std::move(context)) {}

    const QString &id() const { return m_id; }
    const WorkspaceDocument &source() const { return m_source; }
    const WorkspaceDocument &target() const { return m_target; }
    const QString &context() const { return m_context; }

    bool operator==(const WorkspaceReference &) const = default;

private:
    QString m_id;
    WorkspaceDocument m_source;
    WorkspaceDocument m_target;
    QString m_context;
};

Q_DECLARE_METATYPE(WorkspaceReference)

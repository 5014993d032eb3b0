#pragma once

#include "foundation/CorvaneError.h"

// Why a workspace folder could not be indexed.
class WorkspaceIndexError : public CorvaneError {
public:
    enum class Kind { invalidDirectory, unreadableDirectory };

    explicit WorkspaceIndexError(Kind kind);
    Kind kind() const { return m_kind; }

    bool operator==(const WorkspaceIndexError &other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

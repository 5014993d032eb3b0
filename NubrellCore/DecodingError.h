#pragma once

#include "CorvaneError.h"

// Stored data that is not in the form its type reads.
class DecodingError : public CorvaneError {
public:
    explicit DecodingError(const QString &detail);
    const QString &detail() const { return m_detail; }

private:
    QString m_detail;
};

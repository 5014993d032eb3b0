#pragma once

#include "foundation/CorvaneError.h"

// Stored data that is not in the form its type reads.
class DecodingError : public CorvaneError {
public:
    explicit DecodingError(const QString &detail);
    ~DecodingError() override;
    // A required member that the data lacks.
    static DecodingError missing(const QString &detail);
    const QString &detail() const { return m_detail; }

private:
    DecodingError(const QString &description, const QString &detail);

    QString m_detail;
};

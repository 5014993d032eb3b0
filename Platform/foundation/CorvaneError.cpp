/*
 * Stores the description as UTF-8 too, so what() can return a pointer that lives as long as the
 * error.
 */
#include "foundation/CorvaneError.h"

// m_utf8 reads m_description, which must stay declared first.
CorvaneError::CorvaneError(QString description)
    : m_description(std::move(description)), m_utf8(m_description.toStdString()) {}

CorvaneError::~CorvaneError() = default;

const char *CorvaneError::what() const noexcept { return m_utf8.c_str(); }

QString CorvaneError::descriptionOf(const std::exception &error) {
    const auto *corvane = dynamic_cast<const CorvaneError *>(&error);
    return corvane ? corvane->errorDescription() : QString::fromUtf8(error.what());
}

/*
 * Keeps a UTF-8 copy of the description, so the pointer from what() stays valid while the error
 * lives.
 */
#include "CorvaneError.h"

CorvaneError::CorvaneError(QString description)
    : m_description(std::move(description)), m_utf8(m_description.toStdString()) {}

CorvaneError::~CorvaneError() = default;

const char *CorvaneError::what() const noexcept { return m_utf8.c_str(); }

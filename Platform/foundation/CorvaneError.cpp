#include "CorvaneError.h"

CorvaneError::CorvaneError(QString description)
    : m_description(std::move(description)), m_utf8(m_description.toStdString()) {}

CorvaneError::~CorvaneError() = default;

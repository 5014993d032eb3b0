#pragma once

#include <QByteArray>

#include <cmath>
#include <string>

namespace Platform {

// A number as content-stream text: six decimals at most, no trailing zeros, never an exponent.
inline std::string pdfNumber(double value) {
    if (std::abs(value) < 5e-7)
        return "0";
    QByteArray text = QByteArray::number(value, 'f', 6);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text.toStdString();
}

} // namespace Platform

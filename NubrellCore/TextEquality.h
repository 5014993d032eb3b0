#pragma once

#include <QString>
#include <QStringList>

// Text equality as canonical equivalence: two texts are equal when their NFC forms are.
bool canonicallyEqual(const QString &a, const QString &b);
bool canonicallyEqual(const QStringList &a, const QStringList &b);

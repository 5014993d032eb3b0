#pragma once

#include <QMetaType>
#include <QString>

// One entry of the page-theme picker: a theme's raw value ("print-clean") and its shown name.
class OptionalCustomizationChoice {
public:
    OptionalCustomizationChoice() = default;
    OptionalCustomizationChoice(QString id, QString displayName)
        : m_id(std::move(id)), m_displayName(std::move(displayName)) {}

    const QString &id() const { return m_id; }
    const QString &displayName() const { return m_displayName; }

    bool operator==(const OptionalCustomizationChoice &) const = default;

private:
    QString m_id;
    QString m_displayName;
};

Q_DECLARE_METATYPE(OptionalCustomizationChoice)

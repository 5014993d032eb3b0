#pragma once

#include <QString>

#include <exception>
#include <string>

// The one base class of every error this system throws. It carries the fixed, user-facing
// description that alerts and status lines show.
class CorvaneError : public std::exception {
public:
    explicit CorvaneError(QString description);
    ~CorvaneError() override;

    const QString &errorDescription() const noexcept { return m_description; }
    // The text to show for any error: the description of one of ours, the message of any other.
    static QString descriptionOf(const std::exception &error);
    const char *what() const noexcept override;

private:
    QString m_description;
    std::string m_utf8;
};

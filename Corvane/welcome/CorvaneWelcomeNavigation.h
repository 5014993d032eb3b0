#pragma once

#include <QObject>

// How the settings window asks the welcome window for its Quick Look help: it sets helpRequested,
// and the welcome window (now or the next one made) shows the help and sets it back to false.
class CorvaneWelcomeNavigation : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool helpRequested READ helpRequested WRITE setHelpRequested NOTIFY helpRequestedChanged)

public:
    static CorvaneWelcomeNavigation &shared();

    bool helpRequested() const { return m_helpRequested; }
    void setHelpRequested(bool requested);

signals:
    void helpRequestedChanged(bool requested);

private:
    CorvaneWelcomeNavigation() = default;
    bool m_helpRequested = false;
};

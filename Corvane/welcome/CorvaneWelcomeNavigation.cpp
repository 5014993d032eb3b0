/*
 * Keeps one process-wide request flag, created on first use and never deleted, and signals only
 * when its value really changes.
 */
#include "welcome/CorvaneWelcomeNavigation.h"

CorvaneWelcomeNavigation &CorvaneWelcomeNavigation::shared() {
    static CorvaneWelcomeNavigation *navigation = new CorvaneWelcomeNavigation;
    return *navigation;
}

void CorvaneWelcomeNavigation::setHelpRequested(bool requested) {
    if (requested == m_helpRequested)
        return;
    m_helpRequested = requested;
    emit helpRequestedChanged(requested);
}

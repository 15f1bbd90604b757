/*
 * Records each alert before calling the presenter, so a presenter that reads the list already
 * finds the new message.
 */
#include "ed/alerts.h"

#include "ed/aced.h"

HostAlerts& HostAlerts::instance() {
    static HostAlerts alerts;
    return alerts;
}

void HostAlerts::show(const std::wstring& message) {
    m_shown.push_back(message);
    if (m_presenter) {
        m_presenter(message);
    }
}

int acedAlert(const ACHAR* message) {
    HostAlerts::instance().show(message ? message : L"");
    return RTNORM;
}

// The host's modal alerts (acedAlert). Every alert is kept in order so tests and the
// host's log can read what the user was told; a presenter (the UI service, or cadhost
// printing it) shows it. Without a presenter an alert is only kept.
#pragma once

#include <functional>
#include <string>
#include <vector>

class HostAlerts {
public:
    static HostAlerts& instance();

    void show(const std::wstring& message);
    const std::vector<std::wstring>& shown() const { return m_shown; }
    void clear() { m_shown.clear(); }
    void setPresenter(std::function<void(const std::wstring&)> presenter) {
        m_presenter = std::move(presenter);
    }

private:
    std::vector<std::wstring> m_shown;
    std::function<void(const std::wstring&)> m_presenter;
};

// The host's command line: everything printed through acutPrintf lands here. The text is
// kept in memory (tests read it) and passed on to an echo sink (cadhost writes it to
// standard output).
#pragma once

#include <functional>
#include <string>

class HostTranscript {
public:
    static HostTranscript& instance();

    void write(const std::wstring& text);
    const std::wstring& text() const { return m_text; }
    // The text written since the last call, for tests that look at one step at a time.
    std::wstring takeNew();
    void clear();
    void setEcho(std::function<void(const std::wstring&)> echo) { m_echo = std::move(echo); }

    bool textScreenShown() const { return m_textScreen; }
    void setTextScreenShown(bool shown) { m_textScreen = shown; }

private:
    std::wstring m_text;
    size_t m_taken = 0;
    std::function<void(const std::wstring&)> m_echo;
    bool m_textScreen = false;
};

#pragma once

#include "FindPrompt.h"

#include <QList>

namespace Platform {

// Answers every request with the text it was given (absent: Cancel) and records the requests.
class FakeFindPrompt final : public FindPrompt {
public:
    std::optional<QString> ask(QWidget *window, const Request &request) override {
        m_requests.append(request);
        m_windows.append(window);
        return m_answer;
    }
    void answer(std::optional<QString> text) { m_answer = std::move(text); }
    const QList<Request> &requests() const { return m_requests; }
    const QList<QWidget *> &windows() const { return m_windows; }

private:
    std::optional<QString> m_answer;
    QList<Request> m_requests;
    QList<QWidget *> m_windows;
};

} // namespace Platform

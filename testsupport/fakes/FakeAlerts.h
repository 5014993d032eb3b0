#pragma once

#include "desktop/Alerts.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace Platform {

// Records every alert and shows none. A test answers the pending alerts in order with answer(),
// or sets an automatic answer that every later alert gets at once.
class FakeAlerts final : public Alerts {
public:
    struct Shown {
        QPointer<QWidget> parent;
        AlertRequest request;
    };

    void present(QWidget *parent, const AlertRequest &request, std::function<void(AlertResponse)> completion) override {
        m_shown.append({parent, request});
        if (m_automatic) {
            if (completion)
                completion(*m_automatic);
            return;
        }
        m_pending.append(std::move(completion));
    }

    const QList<Shown> &shown() const { return m_shown; }
    int pendingCount() const { return int(m_pending.size()); }

    // Answers the oldest pending alert; false when none is pending.
    bool answer(int button, const QString &fieldText = {}) {
        if (m_pending.isEmpty())
            return false;
        auto completion = m_pending.takeFirst();
        if (completion)
            completion({button, fieldText});
        return true;
    }

    void setAutomaticAnswer(std::optional<AlertResponse> response) { m_automatic = std::move(response); }

private:
    QList<Shown> m_shown;
    QList<std::function<void(AlertResponse)>> m_pending;
    std::optional<AlertResponse> m_automatic;
};

} // namespace Platform

#pragma once

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>

namespace TestSupport {

// Runs a script in the page and waits for its result (an invalid QVariant on timeout).
inline QVariant runScript(QWebEnginePage *page, const QString &script,
                          quint32 world = QWebEngineScript::MainWorld) {
    auto result = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, world, [result](const QVariant &value) { *result = value; });
    if (!waitUntil([&] { return result->has_value(); }, std::chrono::seconds(20)))
        return {};
    return **result;
}

// Waits until the script's result is truthy (for pages whose scripts finish after load).
inline bool waitForScript(QWebEnginePage *page, const QString &script,
                          std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    QDeadlineTimer deadline(timeout);
    while (!deadline.hasExpired()) {
        if (runScript(page, script).toBool())
            return true;
        waitUntil([] { return false; }, std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace TestSupport

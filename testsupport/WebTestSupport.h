#pragma once

#include "TestSupport.h"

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

// Waits until the script's result is truthy (for pages whose scripts finish after load): the
// script is asked again as soon as each answer comes back falsy.
inline bool waitForScript(QWebEnginePage *page, const QString &script,
                          std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    auto answer = std::make_shared<std::optional<bool>>();
    const auto ask = [&] {
        answer->reset();
        page->runJavaScript(script, QWebEngineScript::MainWorld,
                            [answer](const QVariant &value) { *answer = value.toBool(); });
    };
    ask();
    return waitUntil([&] {
        if (!answer->has_value())
            return false;
        if (**answer)
            return true;
        ask();
        return false;
    }, timeout);
}

} // namespace TestSupport

#pragma once

#include "desktop/Clipboard.h"

#include <optional>

namespace Platform {

// Keeps the last item written instead of reaching the desktop's clipboard.
class FakeClipboard final : public Clipboard {
public:
    struct Item {
        std::optional<QString> html;
        QString text;
    };

    void setHtml(const QString &html, const QString &plainText) override { m_item = Item{html, plainText}; ++m_writes; }
    void setText(const QString &text) override { m_item = Item{std::nullopt, text}; ++m_writes; }

    const std::optional<Item> &item() const { return m_item; }
    int writes() const { return m_writes; }

private:
    std::optional<Item> m_item;
    int m_writes = 0;
};

} // namespace Platform

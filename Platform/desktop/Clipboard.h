#pragma once

#include <QString>

#include <memory>

namespace Platform {

// The desktop's clipboard. The standard one writes QGuiApplication::clipboard(); tests hand views
// a FakeClipboard.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // HTML together with its plain-text twin, as one item, so rich-text targets take the HTML
    // and plain ones the text.
    virtual void setHtml(const QString &html, const QString &plainText);
    virtual void setText(const QString &text);

    static std::shared_ptr<Clipboard> standard();
};

} // namespace Platform

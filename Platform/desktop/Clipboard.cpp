/*
 * Puts text or HTML on the desktop clipboard through QGuiApplication, so the application object
 * must exist before either setter runs.
 */
#include "desktop/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace Platform {

void Clipboard::setHtml(const QString &html, const QString &plainText) {
    auto *data = new QMimeData;
    data->setHtml(html);
    data->setText(plainText);
    // The clipboard takes ownership of the data, so nothing here deletes it.
    QGuiApplication::clipboard()->setMimeData(data);
}

void Clipboard::setText(const QString &text) { QGuiApplication::clipboard()->setText(text); }

std::shared_ptr<Clipboard> Clipboard::standard() {
    static const std::shared_ptr<Clipboard> clipboard = std::make_shared<Clipboard>();
    return clipboard;
}

} // namespace Platform

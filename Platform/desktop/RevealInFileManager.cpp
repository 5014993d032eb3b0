/*
 * Shows local files in the desktop's file manager through an asynchronous D-Bus call, and opens
 * their folders when that cannot be done. reveal() reduces its input to absolute local URLs first,
 * so both routes work from the same list. Without a bus the fallback runs at once; with one, it
 * runs from the reply handler, and only on an error.
 */
#include "desktop/RevealInFileManager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QStringList>

namespace Platform {

namespace {
// Long enough for a file manager started by the bus to come up.
constexpr int showItemsTimeoutMs = 10000;

void openFolders(const std::shared_ptr<ExternalUrlOpener> &opener, const QList<QUrl> &files) {
    if (!opener)
        return;
    QList<QUrl> folders;
    for (const QUrl &file : files) {
        // absolutePath() drops the last component, so /a/x.txt and /a/y.txt both give /a, which is
        // opened once.
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absolutePath());
        if (!folders.contains(folder))
            folders.append(folder);
    }
    for (const QUrl &folder : std::as_const(folders))
        opener->open(folder);
}
} // namespace

RevealInFileManager::RevealInFileManager(std::optional<QDBusConnection> bus, std::shared_ptr<ExternalUrlOpener> opener)
    : m_bus(std::move(bus)), m_opener(std::move(opener)) {
    if (m_bus && !m_bus->isConnected())
        m_bus.reset();
}

void RevealInFileManager::reveal(const QList<QUrl> &files) {
    QList<QUrl> local;
    QStringList uris;
    for (const QUrl &file : files) {
        if (!file.isLocalFile())
            continue;
        // URIs have to be absolute: the receiving process does not share this one's working
        // directory.
        const QUrl clean = QUrl::fromLocalFile(QFileInfo(file.toLocalFile()).absoluteFilePath());
        local.append(clean);
        uris.append(clean.toString(QUrl::FullyEncoded));
    }
    if (local.isEmpty())
        return;
    if (!m_bus) {
        openFolders(m_opener, local);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a second string, a startup id; it is left empty here.
    call << uris << QString();
    auto *watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call, showItemsTimeoutMs));
    // The lambda holds its own copies of the opener and the list, so the reply may arrive after
    // this object is gone. The watcher owns the connection and deletes itself once finished.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, opener = m_opener, local] {
                         if (watcher->isError())
                             openFolders(opener, local);
                         watcher->deleteLater();
                     });
}

std::shared_ptr<RevealInFileManager> RevealInFileManager::standard() {
    static const std::shared_ptr<RevealInFileManager> revealer = [] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        return std::make_shared<RevealInFileManager>(
            bus.isConnected() ? std::optional<QDBusConnection>(bus) : std::nullopt, ExternalUrlOpener::standard());
    }();
    return revealer;
}

} // namespace Platform

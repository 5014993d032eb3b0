/*
 * Keeps a short list of opened files in memory and mirrors it to the user defaults. Adding,
 * removing and clearing change the entries first and then go through save(), which rebuilds the
 * published URL list, signals the change and writes the stored form. Looking up a file may also
 * rewrite the list, when its bookmark turns out to be stale. Entries are matched by URL path.
 */
#include "recents/RecentMarkdownStore.h"

#include "foundation/UserDefaults.h"

#include <QDir>
#include <QSet>
#include <QVariantList>
#include <QVariantMap>

namespace {
const QString pathKey = QStringLiteral("path");
const QString bookmarkKey = QStringLiteral("bookmark");

// Cleans the path as text, without looking at the disk: "/a/b/../c.md" becomes "/a/c.md". A URL
// that is not a local file passes through as it is.
QUrl standardized(const QUrl &url) {
    if (!url.isLocalFile())
        return url;
    return QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile()));
}
} // namespace

RecentMarkdownStore::RecentMarkdownStore(Platform::UserDefaults &defaults,
                                         std::shared_ptr<Platform::Bookmark> bookmarks, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_bookmarks(std::move(bookmarks)) {
    loadEntries();
    // Filled here and not through save(), so loading sends no signal and writes nothing.
    for (const Entry &entry : std::as_const(m_entries))
        m_urls.append(entry.url);
}

RecentMarkdownStore &RecentMarkdownStore::shared() {
    // The pointer is static but the store is never deleted, so no destructor runs at exit while
    // others may still hold the reference.
    static RecentMarkdownStore *store =
        new RecentMarkdownStore(Platform::UserDefaults::standard(), Platform::Bookmark::standard());
    return *store;
}

void RecentMarkdownStore::loadEntries() {
    m_entries.clear();
    if (const auto stored = m_defaults.arrayForKey(defaultsKey)) {
        // One element of another type rejects the whole newer list. An empty list passes, so a
        // cleared list stays empty and the older one is not read.
        const bool allDictionaries = std::all_of(stored->cbegin(), stored->cend(), [](const QVariant &element) {
            return element.metaType() == QMetaType::fromType<QVariantMap>();
        });
        if (allDictionaries) {
            for (const QVariant &element : *stored) {
                const QVariantMap dictionary = element.toMap();
                const QVariant path = dictionary.value(pathKey);
                // A dictionary without a text path is skipped alone; the others still load.
                if (path.metaType() != QMetaType::fromType<QString>())
                    continue;
                Entry entry{QUrl::fromLocalFile(path.toString()), std::nullopt};
                const QVariant bookmark = dictionary.value(bookmarkKey);
                if (bookmark.metaType() == QMetaType::fromType<QByteArray>())
                    entry.bookmark = bookmark.toByteArray();
                m_entries.append(entry);
            }
            return;
        }
    }
    // The older list: only when every element is text, as a string array reads.
    const auto legacy = m_defaults.arrayForKey(legacyDefaultsKey);
    if (!legacy)
        return;
    // Gathered aside so that an element that is not text leaves the entries empty, not half
    // filled.
    QList<Entry> entries;
    for (const QVariant &element : *legacy) {
        if (element.metaType() != QMetaType::fromType<QString>())
            return;
        entries.append({QUrl::fromLocalFile(element.toString()), std::nullopt});
    }
    m_entries = entries;
}

QUrl RecentMarkdownStore::resolvedURL(const QUrl &url) {
    const QString path = url.path();
    const auto entry = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [&](const Entry &e) { return e.url.path() == path; });
    if (entry == m_entries.cend() || !entry->bookmark)
        return url;
    const auto resolution = m_bookmarks->resolve(*entry->bookmark);
    if (!resolution)
        return url;
    // A bookmark that resolves and is not stale leaves the list and its order alone. A stale one
    // changes m_entries, which makes the entry iterator invalid, so the old path is copied out
    // first and nothing reads the entry afterwards.
    if (resolution->stale) {
        // The old path's entry goes too: a moved file keeps one entry, at the front.
        const QString oldPath = entry->url.path();
        addStandardized(standardized(resolution->url), oldPath);
    }
    return resolution->url;
}

void RecentMarkdownStore::add(const QUrl &url) { addStandardized(standardized(url), std::nullopt); }

void RecentMarkdownStore::addStandardized(const QUrl &url, const std::optional<QString> &replacingPath) {
    const QString path = url.path();
    // Removing before prepending keeps one entry per path and moves a file opened again to the
    // front. With ten other entries the list grows to eleven and the oldest is dropped.
    m_entries.removeIf([&](const Entry &e) {
        return e.url.path() == path || (replacingPath && e.url.path() == *replacingPath);
    });
    m_entries.prepend({url, m_bookmarks->create(url)});
    while (m_entries.size() > maxCount)
        m_entries.removeLast();
    save();
}

void RecentMarkdownStore::remove(const QUrl &url) { remove(QList<QUrl>{url}); }

void RecentMarkdownStore::remove(const QList<QUrl> &urls) {
    // Paths are cleaned as in add(), so a differently spelled path still matches. The save runs
    // even when nothing matched.
    QSet<QString> paths;
    for (const QUrl &url : urls)
        paths.insert(standardized(url).path());
    m_entries.removeIf([&](const Entry &e) { return paths.contains(e.url.path()); });
    save();
}

void RecentMarkdownStore::clear() {
    m_entries.clear();
    save();
}

void RecentMarkdownStore::save() {
    QList<QUrl> urls;
    QVariantList stored;
    for (const Entry &entry : std::as_const(m_entries)) {
        urls.append(entry.url);
        QVariantMap dictionary{{pathKey, entry.url.toLocalFile()}};
        if (entry.bookmark)
            dictionary.insert(bookmarkKey, *entry.bookmark);
        stored.append(dictionary);
    }
    // Order matters: during the first signal urls() still gives the old list, during the second
    // the new one. The defaults are written only after both.
    emit urlsAboutToChange();
    m_urls = urls;
    emit urlsChanged(m_urls);
    m_defaults.setValue(defaultsKey, stored);
    m_defaults.removeObject(legacyDefaultsKey);
}

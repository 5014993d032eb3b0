#pragma once

#include "foundation/Bookmark.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

namespace Platform {
class UserDefaults;
}

// The recently opened Markdown files, newest first, each with a bookmark so that a moved file is
// found again after a restart. Kept in the user defaults under "RecentMarkdownEntries" (an array
// of {"path": text, "bookmark": data}); the older "RecentMarkdownPaths" (an array of paths) is read
// when there is no valid newer list, and removed by every save. Main thread only.
class RecentMarkdownStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QUrl> urls READ urls NOTIFY urlsChanged)

public:
    static inline const QString defaultsKey = QStringLiteral("RecentMarkdownEntries");
    static inline const QString legacyDefaultsKey = QStringLiteral("RecentMarkdownPaths");
    static constexpr int maxCount = 10;

    // Loads the entries from the defaults; writes nothing.
    RecentMarkdownStore(Platform::UserDefaults &defaults, std::shared_ptr<Platform::Bookmark> bookmarks,
                        QObject *parent = nullptr);

    // The one store of the process, over the standard user defaults; made on first use.
    static RecentMarkdownStore &shared();

    // The entries' URLs in entry order, newest first.
    const QList<QUrl> &urls() const { return m_urls; }

    // The URL to open for a file: where its bookmark finds it now, else the URL itself. A file
    // found elsewhere (or replaced at its path) gets a fresh bookmark and moves to the front, and
    // the entry of its old path goes.
    QUrl resolvedURL(const QUrl &url);
    // Records the file as the newest entry (standardized, one entry per path, at most ten).
    void add(const QUrl &url);
    // Drops every entry of the file's path.
    void remove(const QUrl &url);
    // Removes them all with one write (a hand-over of many files that could not be opened).
    void remove(const QList<QUrl> &urls);
    void clear();
    // Publishes urls and writes the list.
    void save();

signals:
    // Before every change of urls, then with the new list.
    void urlsAboutToChange();
    void urlsChanged(const QList<QUrl> &urls);

private:
    struct Entry {
        QUrl url;
        std::optional<QByteArray> bookmark;
    };

    void loadEntries();
    void addStandardized(const QUrl &url, const std::optional<QString> &replacingPath);

    Platform::UserDefaults &m_defaults;
    std::shared_ptr<Platform::Bookmark> m_bookmarks;
    QList<Entry> m_entries;
    QList<QUrl> m_urls;
};

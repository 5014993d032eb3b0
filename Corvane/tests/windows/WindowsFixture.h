#pragma once

#include "TestSupport.h"
#include "document/DocumentWindow.h"
#include "document/MarkdownPreviewWindowController.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeBookmark.h"
#include "fakes/FakeClipboard.h"
#include "fakes/FakeExternalUrlOpener.h"
#include "fakes/FakeFileDialogs.h"
#include "fakes/FakeSystemBeep.h"
#include "foundation/UserDefaults.h"
#include "recents/RecentMarkdownStore.h"

#include <memory>

class EditorViewController;
class PreviewWebViewController;

// A window controller of its own over scratch defaults, a scratch data folder, counted
// bookmarks and fakes for everything that would show a panel or reach outside.
class WindowsFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The environment SetUp gives the controller: the fixture's fakes and scratch folders.
    MarkdownPreviewWindowController::Environment environment() const;
    QString write(const QString &relative, const QByteArray &bytes) const { return dir.write(relative, bytes); }
    QUrl fileUrl(const QString &path) const { return QUrl::fromLocalFile(path); }
    DocumentWindow *lastWindow() const;
    static EditorViewController *editorOf(DocumentWindow *window);
    static PreviewWebViewController *previewOf(DocumentWindow *window);
    // Waits until the window's preview has loaded a page and its scripts have settled.
    static bool waitForPage(DocumentWindow *window);
    static QString pageText(DocumentWindow *window);
    QStringList alertMessages() const;

    TestSupport::ScratchDir dir;
    TestSupport::ScratchDir dataDir;
    std::unique_ptr<Platform::UserDefaults> defaults;
    std::shared_ptr<Platform::FakeBookmark> bookmarks = std::make_shared<Platform::FakeBookmark>();
    std::unique_ptr<RecentMarkdownStore> recents;
    std::shared_ptr<Platform::FakeSystemBeep> beep = std::make_shared<Platform::FakeSystemBeep>();
    std::shared_ptr<Platform::FakeAlerts> alerts = std::make_shared<Platform::FakeAlerts>();
    std::shared_ptr<Platform::FakeFileDialogs> dialogs = std::make_shared<Platform::FakeFileDialogs>();
    std::shared_ptr<Platform::FakeClipboard> clipboard = std::make_shared<Platform::FakeClipboard>();
    std::shared_ptr<Platform::FakeExternalUrlOpener> opener = std::make_shared<Platform::FakeExternalUrlOpener>();
    std::unique_ptr<MarkdownPreviewWindowController> controller;
};

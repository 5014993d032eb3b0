#pragma once

#include "OfficialWorkspaceUI/KnowledgeWorkspaceView.h"
#include "TestSupport.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeBookmark.h"
#include "fakes/FakeFileDialogs.h"
#include "fakes/FakeRevealInFileManager.h"
#include "foundation/UserDefaults.h"
#include "workspace/WorkspaceManager.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPointer>
#include <QUrl>

#include <memory>

// A real workspace manager over a small folder of notes, and a workspace view around it with fake
// panels, alerts and file manager; the documents it opens are recorded.
class WorkspaceViewTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Alpha links to Beta twice (wikilink and Markdown link), Gamma once; Beta links to nothing.
    void writeNotes();
    KnowledgeWorkspaceView &makeView(QSize size = QSize(1120, 720));
    // Opens the folder through the header's Choose Folder… and the panel, and waits for the list.
    void openThroughPanel(const QString &folder);
    template <typename T>
    T *child(const char *name) const {
        T *found = m_view->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QStringList titles(const char *listName) const;
    QString caption(const char *name) const;

    TestSupport::ScratchDir m_scratch;
    TestSupport::ScratchDir m_folder;
    std::unique_ptr<Platform::UserDefaults> m_defaults;
    std::shared_ptr<WorkspaceManager> m_manager;
    std::shared_ptr<Platform::FakeFileDialogs> m_dialogs = std::make_shared<Platform::FakeFileDialogs>();
    std::shared_ptr<Platform::FakeAlerts> m_alerts = std::make_shared<Platform::FakeAlerts>();
    std::shared_ptr<Platform::FakeRevealInFileManager> m_reveal = std::make_shared<Platform::FakeRevealInFileManager>();
    QList<QUrl> m_opened;
    QPointer<KnowledgeWorkspaceView> m_view;
};

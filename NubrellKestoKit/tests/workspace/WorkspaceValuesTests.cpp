/*
 * Checks the equality of the workspace value types, the texts of index errors and the order in
 * which a provider delivers snapshots. PublishingProvider is a minimal provider whose publish()
 * stores a snapshot and passes it to the inherited deliver(). The subscription tests record what
 * the callbacks receive and compare whole lists, so a lost, repeated or misplaced snapshot shows.
 */
#include "TestSupport.h"
#include "TestSupport.h"
#include "themes/OptionalCustomizationChoice.h"
#include "workspace/KnowledgeWorkspaceProviding.h"
#include "workspace/WorkspaceIndexError.h"

#include <memory>

namespace {

// The remaining fields are fixed, so two documents with the same id and date must be equal and a
// difference comes from one of these two.
WorkspaceDocument document(const QString &id, std::optional<QDateTime> modifiedAt = std::nullopt) {
    return WorkspaceDocument(id, QUrl::fromLocalFile("/w/" + id), "T", id, "e", {"t"}, modifiedAt);
}

// Has a root but no documents, which sets it apart from a default snapshot even without an index
// time.
WorkspaceSnapshot rooted(std::optional<QDateTime> indexedAt) {
    return WorkspaceSnapshot(QUrl::fromLocalFile("/w"), {}, {}, indexedAt);
}

TEST(WorkspaceValues, EqualityComparesEveryField) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    EXPECT_EQ(WorkspaceSearchResult(document("a.md"), "s", 3).id(), "a.md");
    // The id comes from the document, so a different excerpt and score leave it unchanged.
    EXPECT_EQ(WorkspaceSearchResult(document("a.md"), "x", 9).id(), WorkspaceSearchResult(document("a.md"), "s", 3).id());
    EXPECT_NE(document("a.md"), document("a.md", at));
    EXPECT_EQ(document("a.md", at), document("a.md", at));
    EXPECT_NE(rooted(at), rooted(at.addMSecs(1)));
    EXPECT_NE(rooted(at), WorkspaceSnapshot());
    EXPECT_NE(rooted(std::nullopt), WorkspaceSnapshot()); // an empty folder is not "no workspace"
    EXPECT_EQ(WorkspaceSnapshot(), WorkspaceSnapshot(std::nullopt, {}, WorkspaceGraph(), std::nullopt));
    // The two graphs differ in nothing but the node's last number.
    EXPECT_NE(WorkspaceGraph({WorkspaceGraphNode("a", "A", QUrl(), 1)}, {}),
              WorkspaceGraph({WorkspaceGraphNode("a", "A", QUrl(), 2)}, {}));
    EXPECT_NE(WorkspaceReference("r", document("a.md"), document("b.md"), "c"),
              WorkspaceReference("r", document("a.md"), document("b.md"), "d"));
    EXPECT_EQ(OptionalCustomizationChoice("print-clean", "Print Clean"),
              OptionalCustomizationChoice("print-clean", "Print Clean"));
}

TEST(WorkspaceValues, IndexErrorsCarryTheirTexts) {
    using Kind = WorkspaceIndexError::Kind;
    EXPECT_EQ(WorkspaceIndexError(Kind::invalidDirectory).errorDescription(), "Choose a valid workspace folder.");
    EXPECT_EQ(WorkspaceIndexError(Kind::unreadableDirectory).errorDescription(),
              "The workspace folder could not be read.");
    EXPECT_EQ(WorkspaceIndexError(Kind::invalidDirectory), WorkspaceIndexError(Kind::invalidDirectory));
    EXPECT_FALSE(WorkspaceIndexError(Kind::invalidDirectory) == WorkspaceIndexError(Kind::unreadableDirectory));
}

// A provider that publishes what it is told to, to hold updates() to its promise.
class PublishingProvider : public KnowledgeWorkspaceProviding {
public:
    WorkspaceSnapshot snapshot() const override { return m_snapshot; }
    void publish(const WorkspaceSnapshot &snapshot) {
        // The snapshot is stored before it is delivered, so a callback that calls snapshot() or
        // subscribes anew already meets the new one.
        m_snapshot = snapshot;
        deliver(snapshot);
    }
    QCoro::Task<void> openWorkspace(QUrl) override { co_return; }
    QCoro::Task<void> refresh() override { co_return; }
    void closeWorkspace() override { publish(WorkspaceSnapshot()); }
    QList<WorkspaceSearchResult> search(const QString &) const override { return {}; }
    QList<WorkspaceReference> backlinks(const QUrl &) const override { return {}; }

private:
    WorkspaceSnapshot m_snapshot;
};

TEST(WorkspaceValues, UpdatesStartWithTheCurrentSnapshotAndMissNothing) {
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    PublishingProvider provider;
    provider.publish(rooted(t0));

    QList<WorkspaceSnapshot> first, second;
    // Held by pointer so that the test can end this subscriber's lifetime halfway, while
    // otherContext lives on.
    auto context = std::make_unique<QObject>();
    QObject otherContext;
    provider.updates(context.get(), [&](const WorkspaceSnapshot &s) { first.append(s); });
    ASSERT_EQ(first, QList<WorkspaceSnapshot>{rooted(t0)}); // delivered before updates() returns

    provider.publish(rooted(t0.addSecs(1)));
    // Joins after two snapshots: it starts with the newest, not with the history, and the first
    // subscriber gets no repeat.
    provider.updates(&otherContext, [&](const WorkspaceSnapshot &s) { second.append(s); });
    provider.publish(rooted(t0.addSecs(2)));
    provider.closeWorkspace();
    EXPECT_EQ(first, (QList<WorkspaceSnapshot>{rooted(t0), rooted(t0.addSecs(1)), rooted(t0.addSecs(2)),
                                               WorkspaceSnapshot()}));
    EXPECT_EQ(second, (QList<WorkspaceSnapshot>{rooted(t0.addSecs(1)), rooted(t0.addSecs(2)), WorkspaceSnapshot()}));

    context.reset(); // the consumer goes away: its subscription ends, the other's goes on
    provider.publish(rooted(t0.addSecs(3)));
    EXPECT_EQ(first.size(), 4);
    // Three snapshots before the reset and one after it.
    EXPECT_EQ(second.size(), 4);

    const auto connection = provider.updates(&otherContext, [&](const WorkspaceSnapshot &) { first.append(WorkspaceSnapshot()); });
    QObject::disconnect(connection);
    provider.publish(rooted(t0.addSecs(4)));
    EXPECT_EQ(first.size(), 5); // only the immediate first element
}

TEST(WorkspaceValues, ASnapshotPublishedFromACallbackWaitsForTheCurrentOne) {
    // Whichever subscriber is called first closes the workspace on seeing the open one; every
    // subscriber, including one that subscribes from a callback, sees the snapshots in the order
    // published and ends on the empty one.
    const QDateTime t0 = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    // The closer takes each of the three places in turn, so the outcome must not depend on which
    // subscriber is called first.
    for (int closer = 0; closer < 3; ++closer) {
        SCOPED_TRACE(closer);
        PublishingProvider provider;
        QObject context;
        std::vector<QList<WorkspaceSnapshot>> seen(4);
        for (int i = 0; i < 3; ++i) {
            // i is captured by value because the callback runs again after the loop has moved on.
            provider.updates(&context, [&, i](const WorkspaceSnapshot &s) {
                seen[size_t(i)].append(s);
                // The empty snapshot has no root, so neither the first delivery nor the one caused
                // by closing triggers another close.
                if (i == closer && s.rootURL()) {
                    provider.closeWorkspace();
                    provider.updates(&context, [&](const WorkspaceSnapshot &late) { seen[3].append(late); });
                }
            });
        }
        provider.publish(rooted(t0));
        // The first empty snapshot is the one received on subscribing. The closing one is
        // published while rooted(t0) is still being delivered, so it must wait until the other
        // subscribers have seen rooted(t0).
        const QList<WorkspaceSnapshot> expected{WorkspaceSnapshot(), rooted(t0), WorkspaceSnapshot()};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(seen[size_t(i)], expected) << "subscriber " << i;
        // The late subscriber joins when the empty snapshot is already current but its delivery is
        // still pending; that delivery must not reach it a second time.
        EXPECT_EQ(seen[3], QList<WorkspaceSnapshot>{WorkspaceSnapshot()}); // the newest, once
        EXPECT_EQ(provider.snapshot(), WorkspaceSnapshot());
    }
}

} // namespace

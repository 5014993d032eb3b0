#include "TestSupport.h"
#include "foundation/CancellationError.h"
#include "workspace/WorkspaceCollation.h"
#include "workspace/WorkspaceIndex.h"
#include "workspace/WorkspaceIndexError.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <atomic>
#include <future>
#include <thread>
#include <sys/resource.h>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using TestSupport::ScratchDir;

QStringList relativePaths(const WorkspaceSnapshot &snapshot) {
    QStringList paths;
    for (const auto &d : snapshot.documents())
        paths.append(d.relativePath());
    return paths;
}

// The match is case-sensitive, which tells Notes/A.md from notes/a.md although the two share an
// id. A path that is not listed gives null, and the pointer leads into the snapshot's list, so the
// index must outlive it.
const WorkspaceDocument *find(const WorkspaceSnapshot &snapshot, const QString &relativePath) {
    for (const auto &d : snapshot.documents()) {
        if (d.relativePath() == relativePath)
            return &d;
    }
    return nullptr;
}

// Resizing a new file sets its length without writing data, so even 3 GiB costs next to no disk
// space where the file system keeps holes. The content reads as zero bytes. A failed ASSERT leaves
// this helper, not the calling test.
void makeSparse(const ScratchDir &dir, const QString &name, qint64 size) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

// The target is stored as written. A relative one is resolved from the folder that holds the link,
// so ".." in Notes/up leads back to the root folder and forms a loop. The leading :: picks the
// system call over this helper.
void symlink(const ScratchDir &dir, const char *target, const QString &name) {
    ASSERT_EQ(::symlink(target, QFile::encodeName(dir.filePath(name)).constData()), 0);
}

// Ends the program once every test has run and been reported, without waiting for the thread
// pool a hung build still holds (its destructor would wait for ever).
class ExitPastAHungBuild : public testing::EmptyTestEventListener {
    void OnTestProgramEnd(const testing::UnitTest &unitTest) override {
        std::fflush(nullptr);
        std::_Exit(unitTest.Passed() ? 0 : 1);
    }
};

// Builds on another thread and gives up after a while, so a read that blocks fails the test
// instead of hanging it: the build is left behind (still blocked), the test ends with the
// failure and the other tests go on.
std::shared_ptr<const WorkspaceIndex> buildWithin(const QString &root, std::chrono::seconds limit = std::chrono::seconds(60)) {
    auto built = std::make_shared<std::promise<std::shared_ptr<const WorkspaceIndex>>>();
    std::future<std::shared_ptr<const WorkspaceIndex>> future = built->get_future();
    std::thread([root, built] {
        try {
            built->set_value(std::make_shared<const WorkspaceIndex>(QUrl::fromLocalFile(root)));
        } catch (...) {
            built->set_exception(std::current_exception());
        }
    }).detach();
    if (future.wait_for(limit) != std::future_status::ready) {
        ADD_FAILURE() << "the index build did not finish within " << limit.count() << " s";
        [[maybe_unused]] static const bool exitAtTheEnd = [] {
            testing::UnitTest::GetInstance()->listeners().Append(new ExitPastAHungBuild);
            return true;
        }();
        throw std::runtime_error("the index build hangs");
    }
    return future.get();
}

// A folder with every trap a walk over a real folder meets.
class TrapFolder : public ::testing::Test {
protected:
    // The case twins need a file system that tells upper from lower case. Several skipped files
    // link to Alpha, so one that was wrongly indexed would also show up in Alpha's backlinks.
    // cut.md ends in 0xC3, the first byte of a two-byte UTF-8 sequence whose second byte is
    // absent. pipe.md has no writer, so an ordinary blocking open for reading would wait on it.
    void SetUp() override {
        dir.write("Alpha.md", "# Alpha\nFirst note. #work\n");
        dir.write("beta.md", "\xEF\xBB\xBF# Beta\n");
        dir.write("note 2.md", "two");
        dir.write("note 10.md", "ten");
        dir.write("Draft.MD", "draft");
        dir.write("2024-05-01-standup.md", "no heading");
        dir.write("Notes/A.md", "# Upper twin\n[[notes/a]]");
        dir.write("notes/a.md", "# Lower twin\n");
        dir.write("readme.txt", "[[Alpha]]");
        dir.write("notes-without-extension", "[[Alpha]]");
        dir.write(".hidden.md", "[[Alpha]]");
        dir.write(".drafts/x.md", "[[Alpha]]");
        dir.write("Photos.app/inside.md", "[[Alpha]]");
        dir.write("invalid.md", "ok \xFF here");
        dir.write("cut.md", "caf\xC3");
        symlink(dir, "Alpha.md", "link.md");
        symlink(dir, "..", "Notes/up");
        symlink(dir, "/", "root-link");
        dir.makeFifo("pipe.md");
        makeSparse(dir, "exact.md", WorkspaceIndex::maximumFileSize);
        makeSparse(dir, "over.md", WorkspaceIndex::maximumFileSize + 1);
    }

    ScratchDir dir;
};

TEST_F(TrapFolder, ListsOnlyRegularVisibleValidMarkdownFilesInFileListOrder) {
    const auto index = buildWithin(dir.path());
    const WorkspaceSnapshot &snapshot = index->snapshot();
    // Symlinks, the FIFO, hidden items, package insides, invalid or cut UTF-8 and the file one
    // byte over the limit are left out; numbers compare by value, letters without case, and the
    // two case twins keep the walk's byte order.
    EXPECT_EQ(relativePaths(snapshot),
              (QStringList{"2024-05-01-standup.md", "Alpha.md", "beta.md", "Draft.MD", "exact.md", "note 2.md",
                           "note 10.md", "Notes/A.md", "notes/a.md"}));
    EXPECT_EQ(snapshot.rootURL(), QUrl::fromLocalFile(dir.path()));
    EXPECT_EQ(index->rootURL(), QUrl::fromLocalFile(dir.path()));
    ASSERT_TRUE(snapshot.indexedAt().has_value());
    EXPECT_EQ(snapshot.indexedAt()->timeSpec(), Qt::UTC);

    const WorkspaceDocument *alpha = find(snapshot, "Alpha.md");
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->id(), "alpha.md");
    EXPECT_EQ(alpha->url(), QUrl::fromLocalFile(dir.filePath("Alpha.md")));
    EXPECT_EQ(alpha->title(), "Alpha");
    EXPECT_EQ(alpha->excerpt(), "Alpha First note. work");
    EXPECT_EQ(alpha->tags(), QStringList{"work"});
    ASSERT_TRUE(alpha->modifiedAt().has_value());
    EXPECT_EQ(*alpha->modifiedAt(), QFileInfo(dir.filePath("Alpha.md")).lastModified().toUTC());

    EXPECT_EQ(find(snapshot, "beta.md")->title(), "Beta"); // behind a byte-order mark
    // Without a heading the title comes from the file name: the extension goes and the dashes
    // become spaces. exact.md, which holds nothing but zero bytes, falls back to its name too.
    EXPECT_EQ(find(snapshot, "2024-05-01-standup.md")->title(), "2024 05 01 standup");
    EXPECT_EQ(find(snapshot, "exact.md")->title(), "exact");

    // Case twins share an id and both stay; a link between them is a self link.
    EXPECT_EQ(find(snapshot, "Notes/A.md")->id(), find(snapshot, "notes/a.md")->id());
    EXPECT_TRUE(snapshot.graph().edges().isEmpty());
    ASSERT_EQ(snapshot.graph().nodes().size(), snapshot.documents().size());
    // Nodes run parallel to the documents, one for one in the same order. The position matters
    // because an id alone cannot tell the case twins apart.
    for (qsizetype i = 0; i < snapshot.documents().size(); ++i)
        EXPECT_EQ(snapshot.graph().nodes()[i].id(), snapshot.documents()[i].id());

    // Nothing hidden, symlinked or inside the package links to Alpha.
    EXPECT_TRUE(index->backlinks(alpha->url()).isEmpty());
}

TEST_F(TrapFolder, OrderIsTheSameInEveryLocale) {
    const QStringList inC = relativePaths(buildWithin(dir.path())->snapshot());
    for (const char *name : {"en_US", "de_DE", "sv_SE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(relativePaths(buildWithin(dir.path())->snapshot()), inC) << name;
    }
    // The default locale belongs to the whole process, so leaving sv_SE in place would reach the
    // tests that run afterwards.
    QLocale::setDefault(QLocale::c());
}

TEST(WorkspaceIndex, SparseGiantIsSkippedUnread) {
    ScratchDir dir;
    dir.write("small.md", "# Small");
    makeSparse(dir, "dump.md", 3LL * 1024 * 1024 * 1024);
    struct rusage before {}, after {};
    ::getrusage(RUSAGE_SELF, &before);
    const auto index = buildWithin(dir.path());
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(relativePaths(index->snapshot()), QStringList{"small.md"});
    // ru_maxrss is the peak of the process so far, so the difference is how far this build raised
    // it. Holding the 3 GiB file in memory would take 3,145,728 KiB, against the 65,536 KiB
    // allowed here.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024); // KiB
}

TEST(WorkspaceIndex, RootErrors) {
    ScratchDir dir;
    const QString file = dir.write("file.md", "x");
    using Kind = WorkspaceIndexError::Kind;
    const std::vector<std::pair<QUrl, Kind>> cases{
        {QUrl::fromLocalFile(dir.filePath("missing")), Kind::invalidDirectory},
        {QUrl::fromLocalFile(file), Kind::invalidDirectory},
        {QUrl("https://example.org/notes"), Kind::invalidDirectory},
    };
    for (const auto &[url, kind] : cases) {
        try {
            WorkspaceIndex index(url);
            ADD_FAILURE() << "built " << url.toString().toStdString();
        } catch (const WorkspaceIndexError &e) {
            EXPECT_EQ(e.kind(), kind);
        }
    }
    if (::geteuid() != 0) { // root reads any folder
        const QString locked = dir.filePath("locked");
        QDir().mkpath(locked);
        ::chmod(QFile::encodeName(locked).constData(), 0);
        // EXPECT_THROW records a failure and goes on, so the next line runs either way and gives
        // the owner access again. A folder left at mode 0 could not be listed by its owner.
        EXPECT_THROW(WorkspaceIndex(QUrl::fromLocalFile(locked)), WorkspaceIndexError);
        ::chmod(QFile::encodeName(locked).constData(), 0700);
    }
}

TEST(WorkspaceIndex, EmptyFolderAndFollowedRootLinks) {
    ScratchDir dir;
    QDir().mkpath(dir.filePath("empty"));
    const WorkspaceIndex index(QUrl::fromLocalFile(dir.filePath("empty/./")));
    EXPECT_EQ(index.snapshot().rootURL(), QUrl::fromLocalFile(dir.filePath("empty")));
    EXPECT_TRUE(index.snapshot().documents().isEmpty());
    EXPECT_EQ(index.snapshot().graph(), WorkspaceGraph());
    EXPECT_TRUE(index.snapshot().indexedAt().has_value());
    // An empty folder still counts as indexed: its snapshot carries a root and a date, and that
    // sets it apart from a default one.
    EXPECT_NE(index.snapshot(), WorkspaceSnapshot());
    EXPECT_TRUE(index.search("anything").isEmpty());

    dir.write("real/n.md", "# N");
    symlink(dir, "real", "alias"); // a symlinked root is followed
    const WorkspaceIndex linked(QUrl::fromLocalFile(dir.filePath("alias")));
    EXPECT_EQ(relativePaths(linked.snapshot()), QStringList{"n.md"});
    EXPECT_EQ(linked.snapshot().documents()[0].url(), QUrl::fromLocalFile(dir.filePath("alias/n.md")));
}

TEST(WorkspaceIndex, BuildRunsOffTheCallerAndReportsErrorsAndCancellation) {
    ScratchDir dir;
    dir.write("a.md", "# A");
    const auto index = TestSupport::await(WorkspaceIndex::build(QUrl::fromLocalFile(dir.path())));
    ASSERT_TRUE(index);
    EXPECT_EQ(relativePaths(index->snapshot()), QStringList{"a.md"});
    EXPECT_THROW(TestSupport::await(WorkspaceIndex::build(QUrl::fromLocalFile(dir.filePath("none")))),
                 WorkspaceIndexError);
    CancellationToken token;
    token.cancel();
    EXPECT_THROW(TestSupport::await(WorkspaceIndex::build(QUrl::fromLocalFile(dir.path()), token)), CancellationError);
}

// Links, references and the graph.
class LinkFolder : public ::testing::Test {
protected:
    // Two names occur twice: plan.md and notes/plan.md share a file name but not a title, while
    // the two meeting notes share both. notes/x.md and root.md both link to them, so the same link
    // text is looked up once from beside a candidate and once from the root. The index comes last,
    // since it has to see the files above.
    void SetUp() override {
        dir.write("a.md", "# A\n[[b]] [[missing]] [[b]]\n[B](b.md) [[a]] [[A]]");
        dir.write("b.md", "# B\n");
        dir.write("c.md", "# C\nsee [[Twin/T]]");
        dir.write("plan.md", "# Root Plan\n");
        dir.write("notes/plan.md", "# Plan\n");
        dir.write("notes/x.md",
                  "# X\n[[Plan]] [[Plan#Goals|the goals]] [[Meeting]] [Up](../other.md) [Q](Plan%20Q3.md)");
        dir.write("notes/meeting.md", "# Meeting\n");
        dir.write("meeting.md", "# Meeting\n");
        dir.write("other.md", "# Other\n");
        dir.write("root.md", "[[Plan]] [[Meeting]]\n[[Root Plan]]");
        dir.write("projects/Plan Q3.md", "# Roadmap\n");
        dir.write("Twin/T.md", "[[t]]");
        dir.write("twin/t.md", "");
        dir.write("z1.md", "# Note 10\n[[b]]");
        dir.write("z2.md", "# Note 2\n[[b]]");
        index = std::make_shared<const WorkspaceIndex>(QUrl::fromLocalFile(dir.path()));
    }

    QUrl url(const QString &relativePath) const { return QUrl::fromLocalFile(dir.filePath(relativePath)); }

    ScratchDir dir;
    std::shared_ptr<const WorkspaceIndex> index;
};

TEST_F(LinkFolder, ReferencesFollowTheKeyRules) {
    const WorkspaceGraph &graph = index->snapshot().graph();
    QStringList edges;
    for (const auto &e : graph.edges())
        edges.append(e.id());
    // An edge id is source id, target id and the link's number in the source, counted from 0 and
    // including links that lead nowhere. Wiki links are counted before Markdown ones: in a.md the
    // five wiki links take 0 to 4, [[missing]] being 1, so [B](b.md) is 5 although it stands
    // before [[a]] in the text.
    EXPECT_EQ(edges, (QStringList{
                         "a.md->b.md#0", "a.md->b.md#2", "a.md->b.md#5", // self links #3, #4 dropped
                         "c.md->twin/t.md#0",
                         "notes/x.md->notes/plan.md#0", // first candidate "notes/plan"
                         "notes/x.md->notes/plan.md#1", // section and label take no part
                         "notes/x.md->notes/meeting.md#2", // "meeting" is ambiguous, "notes/meeting" is not
                         "notes/x.md->projects/plan q3.md#4", // decoded "Plan Q3.md"; "../other.md" never
                         "root.md->plan.md#2", // "plan" and "meeting" are ambiguous at the root
                         "z1.md->b.md#0", "z2.md->b.md#0"}));

    QHash<QString, qint64> counts;
    for (const auto &n : graph.nodes())
        counts[n.id()] = n.linkCount();
    EXPECT_EQ(counts["a.md"], 3);
    // A count takes in both directions: b.md has no links of its own and gets three from a.md and
    // one each from z1.md and z2.md, while the 4 of notes/x.md are its outgoing edges.
    EXPECT_EQ(counts["b.md"], 5);
    EXPECT_EQ(counts["notes/x.md"], 4);
    EXPECT_EQ(counts["notes/plan.md"], 2);
    EXPECT_EQ(counts["plan.md"], 1);
    EXPECT_EQ(counts["other.md"], 0);
    EXPECT_EQ(counts["meeting.md"], 0);
    EXPECT_EQ(counts["twin/t.md"], 1); // both twins' nodes carry it

    const auto backlinks = index->backlinks(url("b.md"));
    QStringList ids, contexts;
    for (const auto &r : backlinks) {
        ids.append(r.id());
        contexts.append(r.context());
        EXPECT_EQ(r.target().relativePath(), "b.md");
    }
    // By source title ("Note 2" before "Note 10"), then in link order.
    EXPECT_EQ(ids, (QStringList{"a.md->b.md#0", "a.md->b.md#2", "a.md->b.md#5", "z2.md->b.md#0", "z1.md->b.md#0"}));
    EXPECT_EQ(contexts, (QStringList{"b missing b", "b missing b", "B a A", "b", "b"}));
}

TEST_F(LinkFolder, BacklinksFindTheDocumentByItsStandardizedURL) {
    // Dot segments are resolved before the lookup, so both spellings reach notes/plan.md and its
    // two references from notes/x.md. A folder or a path outside the root gives an empty list
    // rather than an error.
    EXPECT_EQ(index->backlinks(QUrl::fromLocalFile(dir.path() + "/notes/./plan.md")).size(), 2);
    EXPECT_EQ(index->backlinks(QUrl::fromLocalFile(dir.path() + "/projects/../notes/plan.md")).size(), 2);
    EXPECT_TRUE(index->backlinks(url("notes")).isEmpty());
    EXPECT_TRUE(index->backlinks(QUrl::fromLocalFile("/elsewhere/b.md")).isEmpty());
    EXPECT_TRUE(index->backlinks(url("other.md")).isEmpty());
    // Each case twin lists the references to either of them.
    EXPECT_EQ(index->backlinks(url("Twin/T.md")).size(), 1);
    EXPECT_EQ(index->backlinks(url("twin/t.md")).size(), 1);
    EXPECT_EQ(index->backlinks(url("twin/t.md"))[0].target().relativePath(), "Twin/T.md");
}

// Search: filters, scores, order and snippets.
class SearchFolder : public ::testing::Test {
protected:
    // projects/plan.md holds "plan" nine times, once in the heading and eight times in the body,
    // and many.md holds "word" twenty times against the six of six.md, so counts above the cap and
    // exactly at it both occur. The "equal" notes tie in score and differ in title or, for the two
    // Same notes, in path alone.
    void SetUp() override {
        dir.write("projects/plan.md", "# Plan\n#work #q3\n" + QByteArray("plan ").repeated(8));
        dir.write("notes/x.md", "# Plans\n#work\nplan");
        dir.write("budget.md", "# Plan budget\nplan and budget");
        dir.write("cafe.md", "# Menu\nThe Café opens.\nRelease notes: release notes and release\nnotes");
        dir.write("many.md", "# Many\n" + QByteArray("word ").repeated(20));
        dir.write("six.md", "# Six\n" + QByteArray("word ").repeated(6));
        dir.write("n10.md", "# Note 10\nequal");
        dir.write("n2.md", "# Note 2\nequal");
        dir.write("same-b.md", "# Same\nequal");
        dir.write("same-a.md", "# Same\nequal");
        dir.write("budget-2024.md", "no heading here");
        dir.write("Twin.md", "twin text");
        dir.write("twin.md", "twin text");
        index = std::make_shared<const WorkspaceIndex>(QUrl::fromLocalFile(dir.path()));
    }

    QList<std::pair<QString, double>> ranked(const QString &query) const {
        QList<std::pair<QString, double>> out;
        for (const auto &r : index->search(query)) {
            EXPECT_EQ(r.id(), r.document().id());
            out.append({r.document().relativePath(), r.score()});
        }
        return out;
    }

    ScratchDir dir;
    std::shared_ptr<const WorkspaceIndex> index;
};

using Ranked = QList<std::pair<QString, double>>;

TEST_F(SearchFolder, ScoresAndFilters) {
    // Title equal 16, path 4, nine occurrences capped at 6, one tag term 9.
    EXPECT_EQ(ranked("plan tag:work"), (Ranked{{"projects/plan.md", 35}, {"notes/x.md", 20}}));
    EXPECT_EQ(ranked("PLAN tag:WORK"), ranked("plan tag:work"));
    EXPECT_EQ(ranked("tag:#work tag:wor"), (Ranked{{"projects/plan.md", 18}, {"notes/x.md", 18}})); // by title
    EXPECT_EQ(ranked("path:projects"), (Ranked{{"projects/plan.md", 5}}));
    // Terms are scored one at a time: "plan" brings 9 for the title and 2 for the text, "budget"
    // brings 9, then 4 for the path and 2, which makes 26. Together the two words equal the title,
    // yet that earns no 16.
    EXPECT_EQ(ranked("plan budget"), (Ranked{{"budget.md", 9 + 2 + 9 + 4 + 2}}));
    EXPECT_EQ(ranked("budget"), (Ranked{{"budget.md", 9 + 4 + 2}})); // "budget-2024.md" lacks it in its text
    EXPECT_EQ(ranked("title:plans"), (Ranked{{"notes/x.md", 12}}));
    EXPECT_EQ(ranked("cafe"), (Ranked{{"cafe.md", 4 + 1}}));
    // The two words also stand on either side of a line break at the end of the note, and that
    // pair is not counted: a space in a phrase does not match a line break.
    EXPECT_EQ(ranked("\"release notes\""), (Ranked{{"cafe.md", 2}})); // the phrase, not its words
    EXPECT_EQ(ranked("word"), (Ranked{{"many.md", 6}, {"six.md", 6}}));
    EXPECT_EQ(ranked("equal"), (Ranked{{"n2.md", 1}, {"n10.md", 1}, {"same-a.md", 1}, {"same-b.md", 1}}));
    EXPECT_EQ(ranked("twin"), (Ranked{{"Twin.md", 16 + 4 + 1}, {"twin.md", 16 + 4 + 1}})); // titles from file names
    for (const char *empty : {"", "   ", "title:", "tag:#", "\"\""})
        EXPECT_TRUE(index->search(empty).isEmpty()) << empty;
}

TEST_F(SearchFolder, SnippetsShowTheFirstLineHoldingATerm) {
    const auto snippet = [&](const QString &query) {
        const auto results = index->search(query);
        return results.isEmpty() ? QString("<none>") : results[0].snippet();
    };
    EXPECT_EQ(snippet("cafe"), "The Café opens.");
    EXPECT_EQ(snippet("opens title:menu"), "Menu"); // the title term's line comes first
    EXPECT_EQ(snippet("path:cafe"), "The Café opens."); // path terms are looked for in lines too
    EXPECT_EQ(snippet("path:budget-2024"), "no heading here"); // no line holds it: the first line
    EXPECT_EQ(snippet("title:many"), "Many");
    // The phrase holds a real line break, so it matches the text as a whole but no line by itself,
    // and the first line serves as the fallback. The next query adds "release", which a single
    // line does hold, so that line is shown.
    EXPECT_EQ(snippet("\"release\nnotes\""), "Menu"); // found across lines, in no single line
    EXPECT_EQ(snippet("\"release\nnotes\" release"), "Release notes: release notes and release");
    EXPECT_EQ(snippet("tag:q3"), "work q3"); // the tag line
}


// A folder large enough to be searched in several parallel runs gives exactly the results each
// note gives alone, ordered by score, then title, then document order.
TEST(SearchManyNotes, ResultsEqualEachNoteSearchedAlone) {
    ScratchDir dir;
    QList<std::pair<QString, QByteArray>> notes;
    for (int i = 0; i < 700; ++i) {
        const QString path = QStringLiteral("dir-%1/n%2.md").arg(i % 7).arg(i);
        QByteArray text = "# Note " + QByteArray::number(i % 40) + "\n#t" + QByteArray::number(i % 3) + "\n";
        text += QByteArray("alpha ").repeated(i % 9) + "\n";
        text += (i % 5 == 0) ? "beta and [[Note 3]] café\n" : "gamma [x](n1.md)\n";
        if (i % 11 == 0)
            text += "alpha beta\n";
        notes.append({path, text});
        dir.write(path, text);
    }
    const auto index = buildWithin(dir.path());
    ASSERT_EQ(index->snapshot().documents().size(), notes.size());

    // Each note alone, at the same relative path, so title, path and snippet are its own.
    std::vector<std::shared_ptr<const WorkspaceIndex>> alone;
    std::vector<std::unique_ptr<ScratchDir>> aloneDirs;
    // Goes by the big index's documents, not by the order of writing, so alone follows document
    // order; the sort below relies on that to settle ties.
    for (const auto &d : index->snapshot().documents()) {
        const auto note = std::find_if(notes.cbegin(), notes.cend(), [&](const auto &n) { return n.first == d.relativePath(); });
        ASSERT_NE(note, notes.cend());
        aloneDirs.push_back(std::make_unique<ScratchDir>());
        aloneDirs.back()->write(note->first, note->second);
        alone.push_back(std::make_shared<const WorkspaceIndex>(QUrl::fromLocalFile(aloneDirs.back()->path())));
    }

    for (const char *query : {"alpha", "beta", "\"alpha beta\"", "cafe title:note", "tag:t1 alpha", "path:dir-3",
                              "note", "gamma tag:t2 path:dir"}) {
        struct Expected {
            WorkspaceSearchResult result;
            QCollatorSortKey title;
        };
        std::vector<Expected> expected;
        for (const auto &single : alone) {
            const auto results = single->search(query);
            ASSERT_LE(results.size(), 1);
            if (!results.isEmpty())
                expected.push_back({results[0], WorkspaceCollation::sortKey(results[0].document().title())});
        }
        // The sort has to be stable: results equal in score and title stay in the order they were
        // added, which is document order.
        std::stable_sort(expected.begin(), expected.end(), [](const Expected &a, const Expected &b) {
            if (a.result.score() != b.result.score())
                return a.result.score() > b.result.score();
            return a.title.compare(b.title) < 0;
        });
        const auto results = index->search(query);
        ASSERT_EQ(results.size(), qsizetype(expected.size())) << query;
        // Without this, a query that matches no note would compare two empty lists and prove
        // nothing.
        EXPECT_FALSE(results.isEmpty()) << query;
        for (qsizetype i = 0; i < results.size(); ++i) {
            const auto &want = expected[size_t(i)].result;
            ASSERT_EQ(results[i].document().relativePath(), want.document().relativePath()) << query << " at " << i;
            EXPECT_EQ(results[i].id(), want.id());
            EXPECT_EQ(results[i].score(), want.score());
            EXPECT_EQ(results[i].snippet(), want.snippet()) << query << " at " << i;
        }
        // Again, with the snippets this and the earlier queries left behind.
        EXPECT_EQ(index->search(query), results) << query;
    }
}

} // namespace

namespace {

// A note, or a folder of notes, swapped back and forth with a symbolic link to a file or folder
// outside the workspace while indexes are built: the build may list the real one and then meet
// the link when it reads.
struct SwapCase {
    const char *name;
    QString inside;  // what is swapped, relative to the workspace
    QString outside; // the link's target, relative to the scratch folder
};

TEST(WorkspaceIndex, AFileSwappedForALinkNeverBringsOutsideTextIn) {
    const std::vector<SwapCase> cases{
        {"note for a link to a file", "workspace/note.md", "private/secret.md"},
        {"folder for a link to a folder", "workspace/sub", "private"},
    };
    for (const SwapCase &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        dir.write("private/secret.md", "# Secret\nSECRETTEXT\n");
        dir.write("private/n.md", "# N\nSECRETTEXT\n");
        dir.write("workspace/note.md", "# Note\nplain\n");
        dir.write("workspace/sub/n.md", "# N\nplain\n");
        // Both names are turned into bytes before the thread starts, ready for the raw system
        // calls. The link sits beside the original, so the two can trade places within one folder.
        const QByteArray inside = QFile::encodeName(dir.filePath(c.inside));
        const QByteArray link = inside + ".link";
        ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath(c.outside)).constData(), link.constData()), 0);

        std::atomic<bool> stop = false;
        std::atomic<int> swaps = 0;
        std::thread swapper([&] {
            // An atomic exchange of the two names: the note always exists, as itself or the link.
            while (!stop) {
                if (::renameat2(AT_FDCWD, inside.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE) == 0)
                    ++swaps;
            }
        });
        // The rounds race the swapper only once it runs (a loaded machine may start it late).
        while (swaps.load() == 0)
            std::this_thread::yield();
        int listed = 0;
        for (int round = 0; round < 300; ++round) {
            const auto index = WorkspaceIndex(QUrl::fromLocalFile(dir.filePath("workspace")));
            listed += int(index.snapshot().documents().size());
            // Both files in the private folder hold this word, so the search covers the swapped
            // note and the swapped folder alike. Lower case is enough, as the search ignores case.
            ASSERT_TRUE(index.search("secrettext").isEmpty()) << "round " << round;
            for (const auto &document : index.snapshot().documents())
                ASSERT_NE(document.title(), "Secret");
        }
        // The swapper loops until it sees stop, so the flag has to be set before the join. The
        // thread uses inside, link and the counters by reference, so the join has to come before
        // they go out of scope at the end of this case.
        stop = true;
        swapper.join();
        EXPECT_GT(swaps.load(), 0);
        // Guards the checks above against passing on empty indexes: builds that listed nothing
        // could not show outside text either.
        EXPECT_GT(listed, 0);
    }
}

} // namespace

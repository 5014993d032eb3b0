/*
 * Exercises the document model against real files in a scratch folder, with fakes standing in for
 * alerts, dialogs and bookmarks. A test usually opens a model on a path, types at the end of its
 * text, saves and compares the bytes on disk. A save either reports its outcome at once or leaves
 * an alert waiting, and the test then answers that alert by button index. The tests cover exact
 * preservation of characters, the modified state across undo and save, changes made to the file
 * from outside, and files reached through links.
 */
#include "TestSupport.h"
#include "document/DocumentModel.h"
#include "fakes/FakeAlerts.h"
#include "fakes/FakeBookmark.h"
#include "fakes/FakeFileDialogs.h"
#include "foundation/UserDefaults.h"
#include "recents/RecentMarkdownStore.h"
#include "tests/support/DocumentTestServices.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <unistd.h>

namespace {

// Members are built in the order declared, which matters here: the recents store uses the defaults
// and the bookmarks, so both come before it.
class DocumentModelTest : public ::testing::Test {
protected:
    // Swaps the fixture's own fakes into the default services, so that a test can see and answer
    // the alerts its model raises. The store is handed over as a plain pointer and stays owned by
    // the fixture.
    void SetUp() override {
        services.alerts = alerts;
        services.fileDialogs = dialogs;
        services.bookmarks = bookmarks;
        services.recents = &store;
    }
    // Reads the file and hands contents and location to the model together, so the model starts
    // out unmodified. A file that cannot be read as text makes read() throw.
    std::unique_ptr<DocumentModel> openModel(const QString &path) {
        auto model = std::make_unique<DocumentModel>(services);
        model->setLoaded(DocumentModel::read(path), QUrl::fromLocalFile(path));
        return model;
    }
    // Edits through a cursor on the document, with no view involved. The text goes after any final
    // line break, so typing "edit" into "ours\n" gives "ours\nedit". One call is one undo step.
    static void type(DocumentModel &model, const QString &text) {
        QTextCursor cursor(model.textDocument());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    }
    // Saves and hears the outcome; nullopt while an alert waits for its answer.
    static std::optional<bool> save(DocumentModel &model) {
        // Stays empty unless the callback runs before save() returns, which is how callers tell a
        // finished save from one that is waiting for an answer.
        std::optional<bool> outcome;
        model.save(nullptr, [&](bool saved) { outcome = saved; });
        return outcome;
    }

    std::shared_ptr<Platform::FakeAlerts> alerts = std::make_shared<Platform::FakeAlerts>();
    std::shared_ptr<Platform::FakeFileDialogs> dialogs = std::make_shared<Platform::FakeFileDialogs>();
    std::shared_ptr<Platform::FakeBookmark> bookmarks = std::make_shared<Platform::FakeBookmark>();
    // Kept apart from the documents' folder, so the settings file never appears among the files
    // under test.
    TestSupport::ScratchDir settings;
    Platform::UserDefaults defaults{settings.filePath("defaults.json")};
    RecentMarkdownStore store{defaults, bookmarks};
    DocumentServices services = TestSupport::documentServices();
    TestSupport::ScratchDir dir;
};

// Qt's text document makes line breaks of U+FDD0 and U+FDD1 (its frame markers) and U+2029.
TEST_F(DocumentModelTest, EveryCharacterOfTheFileIsSavedAsItWas) {
    // Some literals are split, as in "\x90" "b", because a hex escape takes in every hex digit
    // that follows; unsplit, the letter b would become part of the escape.
    const struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"frame markers", "a\xEF\xB7\x90" "b\xEF\xB7\x91" "c\n"},
        {"markers at the ends", "\xEF\xB7\x90\n\xEF\xB7\x91"},
        // The first stand-ins the model would pick are in the text already.
        {"markers beside their stand-ins", "\xEF\xB7\x92\xEF\xB7\x90\xEF\xB7\x93\xEF\xB7\x91\xEF\xB7\x94\r\n"},
        {"line and paragraph separators, NBSP", "x\xE2\x80\xA8y\xE2\x80\xA9z\xC2\xA0\n"},
        {"every marker, CRLF", "\xE2\x80\xA9\r\n\xEF\xB7\x91\xEF\xB7\x90\r\n"},
    };
    for (const Case &c : cases) {
        const QString path = dir.write("chars.md", c.bytes);
        auto model = openModel(path);
        EXPECT_EQ(model->fileBytes(), c.bytes) << c.name;
        EXPECT_EQ(model->text(), DocumentText::fromBytes(c.bytes).text()) << c.name;
        // A real edit, so the bytes saved next have to come from the edited document. Just the one
        // added byte may differ from the original.
        type(*model, QStringLiteral("!"));
        ASSERT_EQ(save(*model), true) << c.name;
        EXPECT_EQ(TestSupport::fileContents(path), c.bytes + "!") << c.name;
    }
}

// The modified state is tied to the saved text and not to the number of edits. The signals are
// recorded to show that each change of state is reported once, with no repeats in between.
TEST_F(DocumentModelTest, UndoBackToTheSavedTextIsCleanAgain) {
    const QString path = dir.write("n.md", "one\n");
    auto model = openModel(path);
    QList<bool> changes;
    QObject::connect(model.get(), &DocumentModel::modifiedChanged, model.get(), [&](bool m) { changes.append(m); });
    EXPECT_FALSE(model->isModified());
    type(*model, QStringLiteral("two"));
    EXPECT_TRUE(model->isModified());
    // A single undo takes back all of "two", since it was inserted in one step, and so returns to
    // the text that was read.
    model->textDocument()->undo();
    EXPECT_FALSE(model->isModified());
    type(*model, QStringLiteral("three"));
    ASSERT_EQ(save(*model), true);
    EXPECT_FALSE(model->isModified());
    // Undo past the save is an edit again.
    model->textDocument()->undo();
    EXPECT_TRUE(model->isModified());
    model->textDocument()->redo();
    EXPECT_FALSE(model->isModified());
    // In order: typing "two", undoing it, typing "three", saving, undoing past the save, and
    // redoing back to it.
    EXPECT_EQ(changes, (QList<bool>{true, false, true, false, true, false}));
}

// Another program's change since the read: asked before the save writes; Cancel keeps both
// texts, Overwrite writes ours.
TEST_F(DocumentModelTest, ASaveOverAnotherProgramsChangeAsksFirst) {
    // The three changes differ in kind: the same file with other contents, another file under the
    // same name, and no file at all. Noticing just one kind would let a save overwrite the others
    // silently.
    const struct Case {
        const char *name;
        std::function<void(const QString &path)> change;
        bool fileLeft;
    } cases[] = {
        {"rewritten in place",
         [](const QString &path) {
             QFile file(path);
             // A fatal assertion inside a lambda leaves only the lambda, so the test itself goes
             // on after a failure here.
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("theirs, longer\n");
         },
         true},
        {"replaced by rename",
         [](const QString &path) {
             QFile other(path + ".new");
             ASSERT_TRUE(other.open(QIODevice::WriteOnly));
             other.write("theirs\n");
             other.close();
             // The rename puts a different file under the document's name in one step, without
             // ever opening the original for writing.
             ASSERT_EQ(::rename(QFile::encodeName(other.fileName()), QFile::encodeName(path)), 0);
         },
         true},
        {"deleted", [](const QString &path) { ASSERT_TRUE(QFile::remove(path)); }, false},
    };
    for (const Case &c : cases) {
        for (const bool overwrite : {false, true}) {
            const QString path = dir.write("doc.md", "ours\n");
            auto model = openModel(path);
            type(*model, QStringLiteral("edit"));
            // Made after the edit, so the model is both modified and out of date when the save
            // starts.
            c.change(path);
            const QByteArray theirs = c.fileLeft ? TestSupport::fileContents(path) : QByteArray();
            // The fake collects alerts over every pass of both loops, so one new alert is detected
            // by comparing with the count before it.
            const int before = int(alerts->shown().size());
            std::optional<bool> saved;
            model->save(nullptr, [&](bool s) { saved = s; });
            EXPECT_FALSE(saved.has_value()) << c.name;
            ASSERT_EQ(alerts->shown().size(), before + 1) << c.name;
            const Platform::AlertRequest &asked = alerts->shown().constLast().request;
            EXPECT_TRUE(asked.messageText.contains("“doc.md”")) << c.name;
            EXPECT_TRUE(asked.messageText.contains("another application")) << c.name;
            ASSERT_EQ(asked.buttons.size(), 2u) << c.name;
            EXPECT_EQ(asked.buttons[0].text, "Overwrite") << c.name;
            EXPECT_EQ(asked.buttons[1].text, "Cancel") << c.name;
            ASSERT_TRUE(alerts->answer(overwrite ? 0 : 1));
            // An empty optional equals neither true nor false, so this also proves that the answer
            // made the callback run.
            EXPECT_EQ(saved, overwrite) << c.name;
            if (overwrite) {
                // In the deleted case this means that Overwrite creates the file again.
                EXPECT_EQ(TestSupport::fileContents(path), "ours\nedit") << c.name;
                EXPECT_FALSE(model->isModified()) << c.name;
                // Once written, the next save asks nothing.
                type(*model, QStringLiteral("!"));
                EXPECT_EQ(save(*model), true) << c.name;
            } else {
                // After Cancel a deleted file has to stay deleted, and a changed one has to keep
                // the other program's contents.
                ASSERT_EQ(QFile::exists(path), c.fileLeft) << c.name;
                if (c.fileLeft) {
                    EXPECT_EQ(TestSupport::fileContents(path), theirs) << c.name;
                }
                EXPECT_TRUE(model->isModified()) << c.name;
                EXPECT_EQ(model->text(), "ours\nedit") << c.name;
            }
            // The next pass writes the same name again and should start from a folder without it.
            QFile::remove(path);
        }
    }
}

// Two documents of one file: the second one's save is a change to the first.
TEST_F(DocumentModelTest, ASaveFromAnotherWindowOfTheFileIsAChangeToo) {
    // Both models read "base\n". The second's save leaves the first with an outdated view of the
    // file, just as a foreign program would.
    const QString path = dir.write("doc.md", "base\n");
    auto first = openModel(path);
    auto second = openModel(path);
    type(*second, QStringLiteral("second"));
    ASSERT_EQ(save(*second), true);
    type(*first, QStringLiteral("first"));
    EXPECT_FALSE(save(*first).has_value());
    ASSERT_TRUE(alerts->answer(1));
    // Cancel leaves the second window's text on disk and the first window's text in memory, so
    // neither is lost.
    EXPECT_EQ(TestSupport::fileContents(path), "base\nsecond");
    EXPECT_EQ(first->text(), "base\nfirst");
}

// The other name of a hard-linked document sees what was saved through this one.
TEST_F(DocumentModelTest, ASaveKeepsTheDocumentsOtherHardLinks) {
    const QString path = dir.write("doc.md", "base\n");
    const QString other = dir.filePath("other.md");
    // Both names now stand for one file. Saving by renaming a new file over doc.md would separate
    // them and leave other.md at "base\n", so reading through the other name shows that the save
    // kept the file itself.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    auto model = openModel(path);
    type(*model, QStringLiteral("more"));
    ASSERT_EQ(save(*model), true);
    EXPECT_EQ(TestSupport::fileContents(other), "base\nmore");
    // Saved again without an outside change: no question.
    type(*model, QStringLiteral("!"));
    // The model has to take note of the file's state after its own save; otherwise its own write
    // would look like a change from outside.
    EXPECT_EQ(save(*model), true);
    EXPECT_EQ(TestSupport::fileContents(other), "base\nmore!");
}

// A document opened through a symbolic link saves to the file it points to, as editors do; the
// link stays (exports, unlike documents, replace a linked destination).
TEST_F(DocumentModelTest, ASaveThroughALinkWritesItsTarget) {
    // Link and target lie in different folders, so the file written can be told apart by its path.
    const QString link = dir.plantLink("notes/doc.md", "store/doc.md", "base\n");
    auto model = openModel(link);
    type(*model, QStringLiteral("more"));
    ASSERT_EQ(save(*model), true);
    // Had the save replaced the link with a regular file, this would fail and store/doc.md would
    // still hold "base\n".
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TestSupport::fileContents(dir.filePath("store/doc.md")), "base\nmore");
}

} // namespace

#include "TestSupport.h"
#include "foundation/AtomicFileWriter.h"

#include <QDir>
#include <QFileInfo>

using Platform::AtomicFileWriter;
using Links = AtomicFileWriter::Links;

namespace {

// A destination that is a symbolic link: a document writes through it to its target; an export
// replaces the link with a new file of the usual mode and leaves the target as it was.
TEST(AtomicFileWriter, ALinkIsFollowedOrReplacedAsAsked) {
    struct Case {
        const char *name;
        Links links;
        bool linkRemains;
        QByteArray target;
    };
    for (const Case &c : {Case{"followed", Links::followed, true, "new"}, Case{"replaced", Links::replaced, false, "old"}}) {
        SCOPED_TRACE(c.name);
        TestSupport::ScratchDir dir;
        const QString link = dir.plantLink(QStringLiteral("out/notes"), QStringLiteral("home/target"), "old");
        AtomicFileWriter::write(link, "new", c.links);
        EXPECT_EQ(QFileInfo(link).isSymLink(), c.linkRemains);
        EXPECT_EQ(TestSupport::fileContents(link), QByteArray("new"));
        EXPECT_EQ(TestSupport::fileContents(dir.filePath(QStringLiteral("home/target"))), c.target);
        // Nothing left beside it, and a replacing file has the mode any new file gets.
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"notes"});
        const QString fresh = dir.filePath(QStringLiteral("out2/fresh"));
        QDir().mkpath(dir.filePath(QStringLiteral("out2")));
        AtomicFileWriter::write(fresh, "x", c.links);
        if (!c.linkRemains) {
            EXPECT_EQ(QFileInfo(link).permissions(), QFileInfo(fresh).permissions());
        }
    }
}

} // namespace

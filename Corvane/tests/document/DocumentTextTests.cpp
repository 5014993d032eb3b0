/*
 * Checks the conversion between a file's bytes and the text an editor holds. Decoding turns each
 * line ending into a line feed and drops a byte order mark, while the document object remembers
 * both, so encoding any text through it puts them back. The tests cover unchanged round trips,
 * files with mixed endings, edited text and the errors for files that cannot be read as text.
 */
#include "TestSupport.h"
#include "document/DocumentText.h"
#include "foundation/FileReadError.h"

using Platform::FileReadError;

namespace {

struct RoundTrip {
    const char *name;
    QByteArray bytes;
    QString shown; // what the editor holds
};

// Empty on purpose: it only ties the test below to its RoundTrip parameter.
class DocumentTextRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Both halves are needed. Comparing bytes alone would also pass if the endings were never
// normalised, so the decoded text is checked first.
TEST_P(DocumentTextRoundTrip, BytesComeBackUnchanged) {
    const RoundTrip &c = GetParam();
    const DocumentText document = DocumentText::fromBytes(c.bytes);
    EXPECT_EQ(document.text(), c.shown);
    EXPECT_EQ(document.encode(document.text()), c.bytes);
}

// The name of each entry becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, DocumentTextRoundTrip,
    ::testing::Values(RoundTrip{"lf", "# A\n\nb\n", QStringLiteral("# A\n\nb\n")},
                      RoundTrip{"crlf", "# A\r\n\r\nb\r\n", QStringLiteral("# A\n\nb\n")},
                      RoundTrip{"cr", "a\rb\r", QStringLiteral("a\nb\n")},
                      RoundTrip{"noFinalNewline", "a\r\nb", QStringLiteral("a\nb")},
                      RoundTrip{"byteOrderMark", "\xEF\xBB\xBF# A\r\nb", QStringLiteral("# A\nb")},
                      RoundTrip{"astral", "\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E\n", QString::fromUtf8("\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E\n")},
                      RoundTrip{"lineSeparatorAndNbsp", "a\xE2\x80\xA8" "b\xC2\xA0" "c\n", QString::fromUtf8("a\xE2\x80\xA8" "b\xC2\xA0" "c\n")},
                      RoundTrip{"empty", "", QString()},
                      RoundTrip{"onlyByteOrderMark", "\xEF\xBB\xBF", QString()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DocumentText, MixedEndingsAreSavedWithTheFirstLinesEnding) {
    struct Case {
        QByteArray in;
        QByteArray saved;
    };
    // The first break in the text decides for all of them. "a\r\nb\nc\rd\n" starts with CRLF, so
    // its four breaks are all written as CRLF, even though three of them were something else.
    for (const Case &c : {Case{"a\r\nb\nc\rd\n", "a\r\nb\r\nc\r\nd\r\n"}, Case{"a\nb\r\nc", "a\nb\nc"},
                          Case{"a\rb\r\nc\n", "a\rb\rc\r"}}) {
        const DocumentText document = DocumentText::fromBytes(c.in);
        EXPECT_EQ(document.encode(document.text()), c.saved) << c.in.toStdString();
    }
}

TEST(DocumentText, EditedTextIsWrittenWithTheFilesEndingAndMark) {
    const DocumentText document = DocumentText::fromBytes("\xEF\xBB\xBFone\r\ntwo\r\n");
    // The added line "new" gets CRLF as its neighbours do, and the mark returns although the
    // edited text does not contain it.
    EXPECT_EQ(document.encode(QStringLiteral("one\nnew\ntwo\n")), QByteArray("\xEF\xBB\xBFone\r\nnew\r\ntwo\r\n"));
}

TEST(DocumentText, ReadRefusesWhatIsNoTextFile) {
    TestSupport::ScratchDir dir;
    struct Case {
        QString path;
        FileReadError::Kind kind;
    };
    // In the first case the byte E9 starts a multi-byte sequence in UTF-8, but a line feed
    // follows. The pipe has no writer, so a read that simply opened and waited on it would hang
    // the test.
    for (const Case &c : {Case{dir.write("latin1.md", "caf\xE9\n"), FileReadError::Kind::notUTF8},
                          Case{dir.makeFifo("pipe.md"), FileReadError::Kind::notRegularFile},
                          Case{dir.filePath("missing.md"), FileReadError::Kind::notFound},
                          Case{dir.path(), FileReadError::Kind::notRegularFile}}) {
        try {
            DocumentText::read(c.path);
            // Reached only if nothing was thrown. An exception of another type is not caught here
            // and fails the test as well.
            ADD_FAILURE() << c.path.toStdString() << " was read";
        } catch (const FileReadError &error) {
            EXPECT_EQ(error.kind(), c.kind) << c.path.toStdString();
            EXPECT_EQ(error.path(), c.path);
        }
    }
}

} // namespace

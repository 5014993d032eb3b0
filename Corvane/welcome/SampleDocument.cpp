/*
 * Locates the bundled sample and writes it out on demand. path() only computes the location, while
 * prepare() also creates the folder and the file if needed and reports failures by throwing
 * CorvaneError. Both resolve the base folder through the same helper, so they agree on the result.
 */
#include "welcome/SampleDocument.h"

#include "foundation/AtomicFileWriter.h"
#include "foundation/CorvaneError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

const QString SampleDocument::folderName = QStringLiteral("Corvane/Samples");
const QString SampleDocument::fileName = QStringLiteral("Release notes.md");
const QByteArray SampleDocument::markdown = QByteArrayLiteral(
    "# Release notes\n"
    "\n"
    "A clearer path from draft to delivery.\n"
    "\n"
    "## What changed\n"
    "\n"
    "A small set of improvements for the way we work.\n"
    "\n"
    "### The release flow\n"
    "\n"
    "```mermaid\n"
    "flowchart LR\n"
    "    Draft --> Review --> Ship\n"
    "```\n"
    "\n"
    "### At a glance\n"
    "\n"
    "| Area | Update |\n"
    "| --- | --- |\n"
    "| Reading | A quieter workspace |\n"
    "| Sharing | More polished handoffs |\n"
    "\n"
    "## Next steps\n"
    "\n"
    "Share your notes and keep the conversation moving.");

namespace {
QString dataFolderOr(const QString &dataFolder) {
    return dataFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) : dataFolder;
}
} // namespace

// For a data folder of "/data" this gives "/data/Corvane/Samples/Release notes.md", whether or not
// the file exists.
QString SampleDocument::path(const QString &dataFolder) {
    return QDir(dataFolderOr(dataFolder)).filePath(folderName + QLatin1Char('/') + fileName);
}

QString SampleDocument::prepare(const QString &dataFolder) {
    const QString base = dataFolderOr(dataFolder);
    // QDir treats an empty path as the current directory, so without this check the sample would
    // land wherever the program was started.
    if (base.isEmpty())
        throw CorvaneError(QCoreApplication::translate("SampleDocument", "There is no folder for application data."));
    const QString folder = QDir(base).filePath(folderName);
    std::error_code error;
    // Folders that already exist are no error. The error_code form avoids a filesystem exception,
    // so callers get a CorvaneError naming the folder.
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (error)
        throw CorvaneError(QString::fromStdString(error.message()) + QStringLiteral(": ") + folder);
    const QString file = QDir(folder).filePath(fileName);
    // Anything at the path, a dangling link included, is the user's and stays untouched.
    if (!(QFileInfo::exists(file) || QFileInfo(file).isSymLink()))
        Platform::AtomicFileWriter::write(file, markdown);
    return file;
}

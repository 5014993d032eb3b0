/*
 * Pairs each kind of image failure with a sentence fragment for an alert, and finds the kind for a
 * local file by running the shared image rule on its path.
 */
#include "ExportImageProblem.h"

#include "foundation/LocalImageRule.h"

QString ExportImageProblem::reason(Kind kind) {
    switch (kind) {
    case Kind::remote: return QStringLiteral("it is on the web, and only images on this computer are embedded");
    case Kind::missing: return QStringLiteral("no file was found there");
    case Kind::notAFile: return QStringLiteral("it is not a file");
    case Kind::notAnImageType: return QStringLiteral("its name is not that of an image type");
    case Kind::empty: return QStringLiteral("the file is empty");
    case Kind::tooLarge: return QStringLiteral("it is larger than 8 MB, the most embedded for one image");
    case Kind::pageTooLarge: return QStringLiteral("the document's images pass 24 MB in all, the most embedded for one page");
    case Kind::unreadable: return QStringLiteral("the file could not be read");
    case Kind::undecodable: return QStringLiteral("the file could not be read as an image");
    case Kind::unsavedDocument: return QStringLiteral("the document is not saved, so its folder is unknown");
    }
    // Reached only by a value outside the enumeration, since each named kind returns above.
    return QString();
}

// Never yields remote, pageTooLarge, unreadable or unsavedDocument: the rule has no such refusals
// here, so a caller has to pick those kinds itself.
ExportImageProblem::Kind ExportImageProblem::ofLocalFile(const QString &path) {
    using Refusal = Platform::LocalImageRule::Refusal;
    const std::optional<Refusal> refusal = Platform::LocalImageRule::refusal(path);
    if (!refusal)
        return Kind::undecodable;
    switch (*refusal) {
    case Refusal::missing: return Kind::missing;
    case Refusal::notAFile: return Kind::notAFile;
    case Refusal::notAnImageType: return Kind::notAnImageType;
    case Refusal::empty: return Kind::empty;
    case Refusal::tooLarge: return Kind::tooLarge;
    }
    // A refusal without a case above ends up here and is reported as a missing file.
    return Kind::missing;
}

/*
 * Feeds a list view with documents and works out each row's excerpt line on demand. setItems
 * replaces the documents and their candidate texts together, and the two are matched by position.
 * When the view asks data for the excerpt, excerptLine tries the row's candidate first, then the
 * document's own excerpt, passing each through cleanedExcerpt. The result is not kept, so each
 * request cleans the text again.
 */
#include "OfficialWorkspaceUI/WorkspaceDocumentListModel.h"

#include <QCoreApplication>

namespace {

// The Unicode white-space-and-newline set at both ends (QString::trimmed() knows only part of it).
QString trimmedUnicode(const QString &text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto isSpace = [](QChar c) {
        return c.isSpace() || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x180E);
    };
    while (begin < end && isSpace(text.at(begin)))
        ++begin;
    while (end > begin && isSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

WorkspaceDocumentListModel::WorkspaceDocumentListModel(QObject *parent) : QAbstractListModel(parent) {}

void WorkspaceDocumentListModel::setItems(QList<WorkspaceDocument> documents, QStringList candidates) {
    // Both lists change inside the reset, so a view never reads new documents beside old
    // candidates. A reset also invalidates the indexes a view holds.
    beginResetModel();
    m_documents = std::move(documents);
    m_candidates = std::move(candidates);
    endResetModel();
}

QString WorkspaceDocumentListModel::cleanedExcerpt(const QString &text, const WorkspaceDocument &document) {
    const QString trimmed = trimmedUnicode(text);
    const QString &title = document.title();
    if (trimmed == title)
        return {};
    // The size test must come first, as it keeps at() in range. With the title "Plan", "Plan the
    // week" becomes "the week", while "Planning" stays whole because no space follows the title.
    if (trimmed.size() > title.size() && trimmed.startsWith(title) && trimmed.at(title.size()) == QLatin1Char(' '))
        return trimmed.mid(title.size() + 1);
    return trimmed;
}

QString WorkspaceDocumentListModel::excerptLine(int row) const {
    const WorkspaceDocument &document = m_documents.at(row);
    // The candidate list may be shorter than the documents.
    if (row < m_candidates.size()) {
        const QString cleaned = cleanedExcerpt(m_candidates.at(row), document);
        if (!cleaned.isEmpty())
            return cleaned;
    }
    return cleanedExcerpt(document.excerpt(), document);
}

int WorkspaceDocumentListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_documents.size());
}

QVariant WorkspaceDocumentListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_documents.size())
        return {};
    const WorkspaceDocument &document = m_documents.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return document.title();
    case Qt::AccessibleDescriptionRole:
        return QCoreApplication::translate("Kesto", "Opens document");
    case excerptRole:
        return excerptLine(index.row());
    case relativePathRole:
        return document.relativePath();
    case urlRole:
        return document.url();
    default:
        return {};
    }
}

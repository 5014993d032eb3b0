/*
 * Builds a header, a sidebar and a stack of section pages, and keeps them in step with a
 * provider's snapshots. The constructor makes every page once and then applies the first snapshot;
 * later ones arrive through the subscription held while the view is shown, or are fetched after a
 * folder operation. Selection, query and search results belong to the view, and the update methods
 * copy them into the widgets. Folder operations are coroutines that may finish after the view is
 * gone, so they check for it before touching it.
 */
#include "KnowledgeWorkspaceView.h"

#include "CancellationError.h"
#include "CorvaneAppearance.h"
#include "CorvaneError.h"
#include "FilledButton.h"
#include "PDFRoleLabel.h"
#include "Rule.h"
#include "SystemImage.h"
#include "WorkspaceCountCaption.h"
#include "WorkspaceDocumentList.h"
#include "WorkspaceDocumentListModel.h"
#include "WorkspaceGraphCanvas.h"
#include "WorkspaceSidebarRow.h"
#include "WorkspaceSymbol.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

using Role = CorvaneAppearance::Role;

// The English text is itself the key: translate returns it unchanged when no translation is found.
QString kesto(const char *text) { return QCoreApplication::translate("Kesto", text); }

PDFRoleLabel *label(const QString &text, Role role, const QFont &font, QWidget *parent) {
    // The size and weight passed here are replaced by the font set on the next line. A caller that
    // limits the lines does so afterwards, because setMaximumLines measures with the font in
    // force.
    auto *made = new PDFRoleLabel(text, role, 12, QFont::Normal, parent);
    made->setFont(font);
    return made;
}

// The 42 px frame of the search field: shell inside, a line around.
class SearchFieldFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(shape, CorvaneAppearance::color(Role::shell));
        painter.setPen(QPen(CorvaneAppearance::color(Role::line), 1));
        painter.drawPath(shape);
    }
};

// A header button: icon and title (or the icon alone) on paper with a line around.
FilledButton *headerButton(const QString &systemImage, const QString &title, bool iconOnly, const char *name,
                           QWidget *parent) {
    const QFont font = CorvaneAppearance::systemFont(12, QFont::Medium);
    const QFontMetrics metrics(font);
    // With a title the width is 10 px of padding, a square as high as the font for the icon, a 7
    // px gap, the title and 10 px again. A height of 15 and a title of 80 give 10 + 15 + 7 + 80 +
    // 10 = 122.
    const int width = iconOnly ? 42 : 10 + metrics.height() + 7 + metrics.horizontalAdvance(title) + 10;
    auto *button = new FilledButton(iconOnly ? QString() : title, systemImage, {Role::paper, Role::line, Role::ink, 6},
                                    QSize(width, 32), parent);
    button->setFont(font);
    button->setObjectName(QLatin1String(name));
    // An icon-only button has an empty text, so the title reaches the user through the accessible
    // name and the tool tip.
    button->setAccessibleName(title);
    button->setToolTip(title);
    return button;
}

// The two texts of a section's header, in the caller's stack.
void addSectionHeader(QVBoxLayout *stack, const QString &title, const QString &subtitle, QWidget *parent) {
    stack->addWidget(label(title, Role::ink, CorvaneAppearance::displayFont(43), parent));
    auto *sub = label(subtitle, Role::muted, CorvaneAppearance::systemFont(15), parent);
    sub->setWordWrap(true);
    stack->addWidget(sub);
}

QWidget *sectionHeader(const QString &title, const QString &subtitle, int below, QWidget *parent) {
    auto *header = new QWidget(parent);
    auto *stack = new QVBoxLayout(header);
    stack->setContentsMargins(0, 0, 0, below);
    stack->setSpacing(5);
    addSectionHeader(stack, title, subtitle, header);
    return header;
}

// The two-line message of an empty list.
QWidget *emptyMessage(PDFRoleLabel *&title, PDFRoleLabel *&detail, QWidget *parent) {
    // The labels are handed back through the two references and start out empty, so the caller
    // supplies their texts. They are children of the message and live as long as it does.
    auto *message = new QWidget(parent);
    auto *stack = new QVBoxLayout(message);
    stack->setContentsMargins(0, 30, 0, 0);
    stack->setSpacing(7);
    title = label({}, Role::ink, CorvaneAppearance::systemFont(15, QFont::DemiBold), message);
    // The documents, search and backlinks messages share these object names, so a lookup by name
    // has to start from the area it is meant for.
    title->setObjectName(QStringLiteral("workspaceEmptyTitle"));
    detail = label({}, Role::muted, CorvaneAppearance::systemFont(13), message);
    detail->setObjectName(QStringLiteral("workspaceEmptyDetail"));
    stack->addWidget(title);
    stack->addWidget(detail);
    stack->addStretch(1);
    return message;
}

QWidget *container(QWidget *content, int horizontal, int top, QWidget *parent) {
    auto *page = new QWidget(parent);
    auto *stack = new QVBoxLayout(page);
    stack->setContentsMargins(horizontal, top, horizontal, 0);
    stack->setSpacing(0);
    stack->addWidget(content);
    return page;
}

// A CorvaneError gives its own description, and other exceptions give what() read as UTF-8. The
// result is then used as a translation key, so a text without a translation is shown as it stands.
QString errorText(const std::exception &error) {
    const auto *corvane = dynamic_cast<const CorvaneError *>(&error);
    const QString description = corvane ? corvane->errorDescription() : QString::fromUtf8(error.what());
    return QCoreApplication::translate("Kesto", description.toUtf8().constData());
}

} // namespace

// These strings do more than name a section: makeSidebar uses them as translation keys for the row
// titles and as endings of the rows' object names, and section() matches against them. Changing
// one affects all three.
QString KnowledgeWorkspaceView::rawValue(Section section) {
    switch (section) {
    case Section::documents:
        return QStringLiteral("Documents");
    case Section::search:
        return QStringLiteral("Search");
    case Section::backlinks:
        return QStringLiteral("Backlinks");
    case Section::graph:
        return QStringLiteral("Graph");
    }
    return {};
}

// The reverse of rawValue. The match is exact, so "documents" in lower case finds nothing and
// gives nullopt.
std::optional<KnowledgeWorkspaceView::Section> KnowledgeWorkspaceView::section(const QString &raw) {
    for (Section candidate : sections)
        if (rawValue(candidate) == raw)
            return candidate;
    return std::nullopt;
}

QString KnowledgeWorkspaceView::systemImage(Section section) {
    switch (section) {
    case Section::documents:
        return QStringLiteral("doc.on.doc");
    case Section::search:
        return QStringLiteral("magnifyingglass");
    case Section::backlinks:
        return QStringLiteral("arrowshape.turn.up.left.2");
    case Section::graph:
        return QStringLiteral("point.3.connected.trianglepath.dotted");
    }
    return {};
}

// Only a count of exactly 1 takes the singular, so 0 gives "0 documents". The placeholder is
// replaced as plain text, not by printf, and a translation has to keep "%lld" for the number to
// appear.
QString KnowledgeWorkspaceView::localizedCount(qint64 count, const char *singular, const char *plural) {
    QString format = kesto(count == 1 ? singular : plural);
    return format.replace(QLatin1String("%lld"), QString::number(count));
}

// The provider must not be null: the first snapshot is read from it right here. That read goes
// through m_provider because the parameter has been moved from, so m_provider has to be declared
// before m_snapshot in the class.
KnowledgeWorkspaceView::KnowledgeWorkspaceView(std::shared_ptr<KnowledgeWorkspaceProviding> provider,
                                               std::function<void(const QUrl &)> openDocument,
                                               KnowledgeWorkspaceServices services, QWidget *parent)
    : QWidget(parent), m_provider(std::move(provider)), m_openDocument(std::move(openDocument)),
      m_services(std::move(services)), m_snapshot(m_provider->snapshot()) {
    setObjectName(QStringLiteral("knowledgeWorkspaceView"));
    setMinimumSize(780, 520);
    CorvaneAppearance::bindBackground(this, Role::shell);
    setAutoFillBackground(true);
    QPalette text = palette();
    text.setColor(QPalette::WindowText, CorvaneAppearance::color(Role::ink));
    setPalette(text);

    auto *whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->setSpacing(0);
    whole->addWidget(makeHeader());
    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    body->addWidget(makeSidebar());
    body->addWidget(new Rule(Qt::Vertical, this));
    m_detail = new QStackedWidget(this);
    m_detail->setObjectName(QStringLiteral("workspaceDetail"));
    CorvaneAppearance::bindBackground(m_detail, Role::paper);
    m_detail->setAutoFillBackground(true);
    m_emptyState = makeEmptyState();
    m_detail->addWidget(m_emptyState);
    // The order must follow the Section enum, because updateDetail picks a page with the section's
    // integer value. The empty state is kept apart in m_emptyState and has no place in this list.
    m_sectionPages = {container(makeDocumentsSection(), 39, 22, m_detail),
                      container(makeSearchSection(), 39, 22, m_detail),
                      container(makeBacklinksSection(), 42, 38, m_detail),
                      container(makeGraphSection(), 42, 38, m_detail)};
    for (QWidget *page : m_sectionPages)
        m_detail->addWidget(page);
    body->addWidget(m_detail, 1);
    whole->addLayout(body, 1);

    // The field and the picker draw through their palettes: give them the roles, now and on
    // every appearance change.
    const auto applyRoles = [this] {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, CorvaneAppearance::color(Role::ink));
        setPalette(p);
        QPalette field = m_searchField->palette();
        field.setColor(QPalette::Text, CorvaneAppearance::color(Role::ink));
        field.setColor(QPalette::PlaceholderText, CorvaneAppearance::color(Role::muted));
        m_searchField->setPalette(field);
        QPalette picker = m_picker->palette();
        for (auto role : {QPalette::Button, QPalette::Base})
            picker.setColor(role, CorvaneAppearance::controlBackground());
        for (auto role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
            picker.setColor(role, CorvaneAppearance::color(Role::ink));
        m_picker->setPalette(picker);
    };
    // Called only now because it reads m_searchField and m_picker, which the section builders
    // above create.
    applyRoles();
    connect(&CorvaneAppearance::shared(), &CorvaneAppearance::changed, this, applyRoles);
    // Comes last, since the update methods it calls use widgets from the header, the sidebar and
    // every section.
    applySnapshot(m_snapshot);
}

// Ends the subscription if the view is destroyed while still shown. After a hide the connection is
// empty and disconnecting it does nothing.
KnowledgeWorkspaceView::~KnowledgeWorkspaceView() { disconnect(m_updates); }

QWidget *KnowledgeWorkspaceView::makeHeader() {
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("workspaceHeader"));
    header->setFixedHeight(58);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget(header);
    // The bar's 57 px and the rule's 1 px add up to the header's fixed 58.
    bar->setFixedHeight(57);
    auto *row = new QHBoxLayout(bar);
    // 20 px, not room for window buttons: the desktop draws the title bar above the content.
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(10);
    row->addWidget(new WorkspaceSymbol(QStringLiteral("folder"), Role::blue, 17, header));
    auto *title = label(kesto("Workspace"), Role::ink, CorvaneAppearance::systemFont(14, QFont::DemiBold), header);
    row->addWidget(title);
    // The stretch that follows can shrink to nothing, so this keeps a gap between the title and
    // the buttons in a narrow window.
    row->addSpacing(12);
    row->addStretch(1);
    auto *choose = headerButton(QStringLiteral("folder"), kesto("Choose Folder…"), false, "workspaceChooseFolderButton",
                                header);
    connect(choose, &QAbstractButton::clicked, this, &KnowledgeWorkspaceView::chooseFolder);
    row->addWidget(choose);
    m_refreshButton = headerButton(QStringLiteral("arrow.clockwise"), kesto("Refresh"), true,
                                   "workspaceRefreshButton", header);
    connect(m_refreshButton, &QAbstractButton::clicked, this, &KnowledgeWorkspaceView::refreshFolder);
    row->addWidget(m_refreshButton);
    m_closeButton = headerButton(QStringLiteral("xmark"), kesto("Close folder"), true, "workspaceCloseFolderButton",
                                 header);
    connect(m_closeButton, &QAbstractButton::clicked, this, &KnowledgeWorkspaceView::closeFolder);
    row->addWidget(m_closeButton);
    column->addWidget(bar);
    auto *rule = new Rule(header);
    rule->setFixedHeight(1);
    column->addWidget(rule);
    return header;
}

QWidget *KnowledgeWorkspaceView::makeSidebar() {
    auto *sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("workspaceSidebar"));
    sidebar->setFixedWidth(218);
    CorvaneAppearance::bindBackground(sidebar, Role::rail);
    sidebar->setAutoFillBackground(true);
    auto *stack = new QVBoxLayout(sidebar);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    QFont mono = CorvaneAppearance::monoFont(10);
    mono.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    auto *caption = label(kesto("LOCAL FOLDER"), Role::muted, mono, sidebar);
    caption->setContentsMargins(20, 26, 20, 0);
    stack->addWidget(caption);

    auto *folderRow = new QHBoxLayout;
    folderRow->setContentsMargins(20, 13, 20, 19);
    folderRow->setSpacing(9);
    folderRow->addWidget(new WorkspaceSymbol(QStringLiteral("folder.fill"), Role::blue, 16, sidebar));
    m_folderName = label({}, Role::ink, CorvaneAppearance::systemFont(13, QFont::DemiBold), sidebar);
    m_folderName->setObjectName(QStringLiteral("workspaceFolderName"));
    // One elided line together with the ignored width hint keeps a long folder name from pushing
    // against the sidebar's fixed width.
    m_folderName->setMaximumLines(1);
    m_folderName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    folderRow->addWidget(m_folderName, 1);
    stack->addLayout(folderRow);

    auto *rule = new QHBoxLayout;
    rule->setContentsMargins(23, 0, 23, 18);
    rule->addWidget(new Rule(sidebar));
    stack->addLayout(rule);

    // Rows are appended in the order of sections, and updateDetail relies on it: row i is
    // highlighted when sections[i] is the selected one.
    for (Section section : sections) {
        auto *row = new WorkspaceSidebarRow(kesto(rawValue(section).toUtf8().constData()), systemImage(section),
                                            sidebar);
        row->setObjectName(QStringLiteral("workspaceSection") + rawValue(section));
        // The section is captured by value because the loop variable is gone by the time a row is
        // clicked.
        connect(row, &QAbstractButton::clicked, this, [this, section] { setSelectedSection(section); });
        auto *around = new QHBoxLayout;
        around->setContentsMargins(10, 0, 10, 6);
        around->addWidget(row);
        stack->addLayout(around);
        m_sidebarRows.append(row);
    }
    stack->addStretch(1);

    m_sidebarFooter = new QWidget(sidebar);
    auto *footer = new QVBoxLayout(m_sidebarFooter);
    footer->setContentsMargins(23, 0, 23, 32);
    footer->setSpacing(18);
    footer->addWidget(new Rule(m_sidebarFooter));
    auto *countRow = new QHBoxLayout;
    countRow->setSpacing(7);
    countRow->addWidget(new WorkspaceSymbol(QStringLiteral("internaldrive"), Role::muted, 14, m_sidebarFooter));
    m_documentCount = label({}, Role::muted, CorvaneAppearance::systemFont(12), m_sidebarFooter);
    m_documentCount->setObjectName(QStringLiteral("workspaceDocumentCount"));
    countRow->addWidget(m_documentCount, 1);
    footer->addLayout(countRow);
    stack->addWidget(m_sidebarFooter);
    return sidebar;
}

QWidget *KnowledgeWorkspaceView::makeEmptyState() {
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("workspaceEmptyState"));
    auto *stack = new QVBoxLayout(page);
    stack->setContentsMargins(48, 90, 48, 0);
    stack->setSpacing(15);
    stack->addWidget(new WorkspaceSymbol(QStringLiteral("folder.badge.plus"), Role::blue, 33, page));
    auto *title = label(kesto("Open a folder to get started."), Role::ink, CorvaneAppearance::displayFont(45), page);
    title->setWordWrap(true);
    stack->addWidget(title);
    stack->addWidget(label(kesto("Choose a folder containing Markdown documents."), Role::muted,
                           CorvaneAppearance::systemFont(15), page));
    stack->addSpacing(10);
    const QString chooseText = kesto("Choose Folder…");
    const QFont font = CorvaneAppearance::systemFont(14, QFont::Medium);
    // The button is as wide as its text plus 36 px, measured with the same font that is set on it
    // below. The width is fixed here, so a longer translation still fits.
    auto *choose = new FilledButton(chooseText, {}, {Role::blue, std::nullopt, Role::accentText, 6},
                                    QSize(QFontMetrics(font).horizontalAdvance(chooseText) + 36, 36), page);
    choose->setFont(font);
    choose->setObjectName(QStringLiteral("workspaceEmptyChooseFolderButton"));
    connect(choose, &QAbstractButton::clicked, this, &KnowledgeWorkspaceView::chooseFolder);
    stack->addWidget(choose);
    stack->addStretch(1);
    return page;
}

// Wires a list the same way for the documents, search and backlinks pages. A click goes through
// openFromList, which selects the document before opening it, while an open request opens it and
// leaves the selection alone.
WorkspaceDocumentList *KnowledgeWorkspaceView::makeList(QWidget *parent) {
    auto *list = new WorkspaceDocumentList(parent);
    connect(list, &WorkspaceDocumentList::documentClicked, this, &KnowledgeWorkspaceView::openFromList);
    connect(list, &WorkspaceDocumentList::openRequested, this,
            [this](const WorkspaceDocument &document) { m_openDocument(document.url()); });
    connect(list, &WorkspaceDocumentList::revealRequested, this,
            [this](const WorkspaceDocument &document) { m_services.reveal->reveal({document.url()}); });
    return list;
}

QWidget *KnowledgeWorkspaceView::makeDocumentsSection() {
    auto *section = new QWidget(this);
    auto *stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(sectionHeader(kesto("Documents"), kesto("Browse the Markdown files in your local folder."), 27,
                                   section));
    m_documentsCaption = new WorkspaceCountCaption(section);
    m_documentsCaption->setObjectName(QStringLiteral("workspaceDocumentsCaption"));
    stack->addWidget(m_documentsCaption);
    m_documentsArea = new QStackedWidget(section);
    m_documentsList = makeList(m_documentsArea);
    m_documentsList->setObjectName(QStringLiteral("workspaceDocumentsList"));
    m_documentsList->setAccessibleName(kesto("Documents"));
    PDFRoleLabel *title = nullptr;
    PDFRoleLabel *detail = nullptr;
    // In this area the list is page 0 and the message page 1, and updateDocumentsSection switches
    // by those numbers. The search and backlinks areas have them the other way round.
    m_documentsArea->addWidget(m_documentsList);
    m_documentsArea->addWidget(emptyMessage(title, detail, m_documentsArea));
    // This message never changes, so its texts are set once and its labels are not kept as
    // members.
    title->setText(kesto("No Markdown documents"));
    detail->setText(kesto("Add Markdown files to this folder, then refresh."));
    stack->addWidget(m_documentsArea, 1);
    return section;
}

QWidget *KnowledgeWorkspaceView::makeSearchSection() {
    auto *section = new QWidget(this);
    auto *stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(sectionHeader(kesto("Search"), kesto("Find words, titles, tags, and paths across your workspace."),
                                   20, section));

    auto *frame = new SearchFieldFrame(section);
    frame->setFixedHeight(42);
    auto *fieldRow = new QHBoxLayout(frame);
    fieldRow->setContentsMargins(14, 0, 14, 0);
    fieldRow->setSpacing(10);
    fieldRow->addWidget(new WorkspaceSymbol(QStringLiteral("magnifyingglass"), Role::muted, 15, frame));
    m_searchField = new QLineEdit(frame);
    m_searchField->setObjectName(QStringLiteral("workspaceSearchField"));
    m_searchField->setFrame(false);
    m_searchField->setPlaceholderText(kesto("Search content, title:, tag:, or path:"));
    m_searchField->setAccessibleName(kesto("Search workspace"));
    m_searchField->setFont(CorvaneAppearance::systemFont(13));
    m_searchField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_clearSearch = m_searchField->addAction(SystemImage::icon(QStringLiteral("xmark.circle.fill"), Role::muted),
                                             QLineEdit::TrailingPosition);
    m_clearSearch->setObjectName(QStringLiteral("workspaceClearSearchAction"));
    m_clearSearch->setText(kesto("Clear search"));
    m_clearSearch->setToolTip(kesto("Clear search"));
    m_clearSearch->setVisible(false);
    connect(m_clearSearch, &QAction::triggered, this, &KnowledgeWorkspaceView::clearSearch);
    // Fires for every change of the text, typed or set by code, so each keystroke searches at
    // once. Code that must change the field without a search has to block its signals, as
    // updateSearchSection does.
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query = text;
        runSearch();
    });
    // textChanged has already stored the query, so Return just repeats the search with it.
    connect(m_searchField, &QLineEdit::returnPressed, this, &KnowledgeWorkspaceView::runSearch);
    fieldRow->addWidget(m_searchField, 1);
    stack->addWidget(frame);
    stack->addSpacing(22);

    m_searchCaption = new WorkspaceCountCaption(section);
    m_searchCaption->setObjectName(QStringLiteral("workspaceSearchCaption"));
    stack->addWidget(m_searchCaption);
    m_searchArea = new QStackedWidget(section);
    // The message has to be added first: updateSearchSection shows it as index 0.
    m_searchArea->addWidget(emptyMessage(m_searchMessageTitle, m_searchMessageDetail, m_searchArea));
    m_searchList = makeList(m_searchArea);
    m_searchList->setObjectName(QStringLiteral("workspaceSearchList"));
    m_searchList->setAccessibleName(kesto("Search"));
    m_searchArea->addWidget(m_searchList);
    stack->addWidget(m_searchArea, 1);
    return section;
}

QWidget *KnowledgeWorkspaceView::makeBacklinksSection() {
    auto *section = new QWidget(this);
    auto *stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(sectionHeader(kesto("Backlinks"), kesto("See the documents that link to a selected note."), 24,
                                   section));
    auto *pickerRow = new QHBoxLayout;
    pickerRow->setContentsMargins(0, 0, 0, 22);
    pickerRow->setSpacing(8);
    auto *pickerTitle = label(kesto("Document"), Role::ink, CorvaneAppearance::systemFont(13), section);
    pickerRow->addWidget(pickerTitle);
    m_picker = new QComboBox(section);
    m_picker->setObjectName(QStringLiteral("workspaceBacklinksPicker"));
    m_picker->setAccessibleName(kesto("Document"));
    // Title, gap and picker together take at most 360 px: a title 60 px wide leaves 360 − 60 − 8 =
    // 292 for the picker.
    m_picker->setMaximumWidth(360 - pickerTitle->sizeHint().width() - 8);
    m_picker->setMinimumWidth(200);
    // Sizes the picker by a minimum content length instead of its items, so long document titles
    // neither widen it nor have to be measured for its hint.
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // activated is emitted for a choice by the user and not for setCurrentIndex, so fillPicker
    // cannot set off a selection. An item's data is a row in the snapshot's documents; the prompt
    // holds −1, which fails the range test and clears the selection.
    connect(m_picker, &QComboBox::activated, this, [this](int item) {
        const int row = m_picker->itemData(item).toInt();
        if (row >= 0 && row < m_snapshot.documents().size())
            setSelectedDocumentID(m_snapshot.documents().at(row).id());
        else
            setSelectedDocumentID(std::nullopt);
    });
    pickerRow->addWidget(m_picker);
    pickerRow->addStretch(1);
    stack->addLayout(pickerRow);
    m_backlinksCaption = new WorkspaceCountCaption(section);
    m_backlinksCaption->setObjectName(QStringLiteral("workspaceBacklinksCaption"));
    stack->addWidget(m_backlinksCaption);
    m_backlinksArea = new QStackedWidget(section);
    // Added first, because updateBacklinksSection shows the message as index 0.
    m_backlinksArea->addWidget(emptyMessage(m_backlinksMessageTitle, m_backlinksMessageDetail, m_backlinksArea));
    m_backlinksList = makeList(m_backlinksArea);
    m_backlinksList->setObjectName(QStringLiteral("workspaceBacklinksList"));
    m_backlinksList->setAccessibleName(kesto("Backlinks"));
    m_backlinksArea->addWidget(m_backlinksList);
    stack->addWidget(m_backlinksArea, 1);
    return section;
}

QWidget *KnowledgeWorkspaceView::makeGraphSection() {
    auto *section = new QWidget(this);
    auto *stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(sectionHeader(kesto("Graph"), kesto("Explore the connections between your documents."), 24,
                                   section));
    m_graphCaption = new WorkspaceCountCaption(section);
    m_graphCaption->setObjectName(QStringLiteral("workspaceGraphCaption"));
    stack->addWidget(m_graphCaption);
    m_graphCanvas = new WorkspaceGraphCanvas(section);
    // A selection made in the graph is stored in the view, so the backlinks page shows the same
    // document. setSelectedDocumentID also hands the id back to the canvas.
    connect(m_graphCanvas, &WorkspaceGraphCanvas::selectedIDChanged, this,
            [this](const QString &id) { setSelectedDocumentID(id); });
    connect(m_graphCanvas, &WorkspaceGraphCanvas::openRequested, this, [this](const QUrl &url) { m_openDocument(url); });
    stack->addWidget(m_graphCanvas, 1);
    auto *hint = label(kesto("Click a node to select; click again to open."), Role::muted,
                       CorvaneAppearance::systemFont(11), section);
    hint->setContentsMargins(0, 0, 0, 20);
    stack->addWidget(hint);
    return section;
}

void KnowledgeWorkspaceView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A show event can come without a hide that ended the subscription, for example when a
    // minimized window is restored. The test prevents a second subscription, which would apply
    // each snapshot twice.
    if (!m_updates) {
        const QPointer<KnowledgeWorkspaceView> self(this);
        m_updates = m_provider->updates(this, [self](const WorkspaceSnapshot &snapshot) {
            if (!self)
                return;
            self->applySnapshot(snapshot);
            // The stored results came from the state before this snapshot, so the current query is
            // run again.
            self->runSearch();
        });
    }
}

void KnowledgeWorkspaceView::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimized, and keeps
    // the subscription. Only a hide made by the application ends it, and clearing m_updates lets
    // the next showEvent subscribe again.
    if (!event->spontaneous()) {
        disconnect(m_updates);
        m_updates = {};
    }
}

// Takes over a new snapshot and refreshes everything derived from it. The snapshot has to be
// stored first because the update methods read m_snapshot. Search results are not renewed here:
// callers that need this call runSearch afterwards.
void KnowledgeWorkspaceView::applySnapshot(const WorkspaceSnapshot &snapshot) {
    m_snapshot = snapshot;
    // Marks the picker for a rebuild. This comes before updateDetail, which fills the picker at
    // once if the backlinks page is the one shown.
    m_pickerStale = true;
    updateFolderChrome();
    updateDocumentsSection();
    updateGraphSection();
    updateDetail();
}

// Fetches the state after the view's own operations instead of waiting for an update, since a
// hidden view has no subscription.
void KnowledgeWorkspaceView::syncFromProvider() {
    applySnapshot(m_provider->snapshot());
    runSearch();
}

void KnowledgeWorkspaceView::setSelectedSection(Section section) {
    m_selectedSection = section;
    updateDetail();
}

// One selection serves the graph and the backlinks page. The canvas is told at once, while the
// backlinks are worked out only if their page is on screen; otherwise updateDetail does it when
// the user goes there. nullopt clears the selection.
void KnowledgeWorkspaceView::setSelectedDocumentID(std::optional<QString> id) {
    m_selectedDocumentID = std::move(id);
    m_graphCanvas->setSelectedID(m_selectedDocumentID);
    if (m_selectedSection == Section::backlinks && m_snapshot.rootURL())
        updateBacklinksSection();
}

// The document is taken by value because selecting it can refill the very list it was clicked in.
// A reference into that list's items might no longer be valid when the url is read.
void KnowledgeWorkspaceView::openFromList(WorkspaceDocument document) {
    setSelectedDocumentID(document.id());
    m_openDocument(document.url());
}

void KnowledgeWorkspaceView::updateFolderChrome() {
    const bool open = m_snapshot.rootURL().has_value();
    m_folderName->setText(open ? QFileInfo(m_snapshot.rootURL()->toLocalFile()).fileName()
                               : kesto("No folder selected"));
    // The file name is empty for a path that ends in a slash: "/home/notes" shows "notes", but "/"
    // has no last part, so the whole path is shown.
    if (open && m_folderName->text().isEmpty())
        m_folderName->setText(m_snapshot.rootURL()->toLocalFile());
    m_refreshButton->setVisible(open);
    m_closeButton->setVisible(open);
    m_refreshButton->setEnabled(!isRefreshing());
    m_sidebarFooter->setVisible(open);
    m_documentCount->setText(localizedCount(m_snapshot.documents().size(), "%lld document", "%lld documents"));
}

// Brings the sidebar and the page stack in line with the selected section. Both a change of
// section and a new snapshot end here.
void KnowledgeWorkspaceView::updateDetail() {
    for (qsizetype i = 0; i < m_sidebarRows.size(); ++i)
        m_sidebarRows[i]->setSelected(sections[i] == m_selectedSection);
    // Without a folder the empty state stands in for every section. The selected section is kept,
    // so its page appears once a folder is open.
    if (!m_snapshot.rootURL()) {
        m_detail->setCurrentWidget(m_emptyState);
        return;
    }
    m_detail->setCurrentWidget(m_sectionPages.at(int(m_selectedSection)));
    // Search and backlinks also depend on the query and the selection, which can change while
    // their pages are hidden, so they are refreshed on being shown. Documents and graph were
    // filled by applySnapshot and need nothing more.
    switch (m_selectedSection) {
    case Section::search:
        updateSearchSection();
        break;
    case Section::backlinks:
        updateBacklinksSection();
        break;
    default:
        break;
    }
}

void KnowledgeWorkspaceView::updateDocumentsSection() {
    const qsizetype count = m_snapshot.documents().size();
    m_documentsCaption->setText(localizedCount(count, "%lld document", "%lld documents"));
    m_documentsList->listModel().setItems(m_snapshot.documents());
    m_documentsArea->setCurrentIndex(count > 0 ? 0 : 1);
}

// Asks the provider anew each time, for a blank query as well. updateSearchSection then shows the
// prompt for a blank query, whatever the results hold.
void KnowledgeWorkspaceView::runSearch() {
    m_searchResults = m_provider->search(m_query);
    updateSearchSection();
}

void KnowledgeWorkspaceView::clearSearch() {
    m_query.clear();
    m_searchResults.clear();
    // The field's change runs the search of the empty query, as any change of the query does.
    m_searchField->clear();
    // Clearing a field that is already empty emits no change, so the page is refreshed here for
    // that case.
    updateSearchSection();
}

void KnowledgeWorkspaceView::updateSearchSection() {
    // The query can be changed without the field, as closeFolder does, and the field then follows.
    // Signals are blocked because textChanged would start another search. Equal text is left
    // alone, so the cursor does not move while the user types.
    if (m_searchField->text() != m_query) {
        const QSignalBlocker blocker(m_searchField);
        m_searchField->setText(m_query);
    }
    m_clearSearch->setVisible(!m_query.isEmpty());
    // A query of spaces alone counts as blank and shows the prompt, yet the clear button stays
    // visible because the field is not empty.
    const bool blank = m_query.trimmed().isEmpty();
    m_searchCaption->setText(blank ? kesto("SEARCH YOUR WORKSPACE")
                                   : localizedCount(m_searchResults.size(), "%lld match", "%lld matches"));
    if (!blank && !m_searchResults.isEmpty()) {
        // Two parallel lists: the snippet at position i belongs to the document at position i, so
        // both are filled in the same loop.
        QList<WorkspaceDocument> documents;
        QStringList snippets;
        documents.reserve(m_searchResults.size());
        snippets.reserve(m_searchResults.size());
        for (const WorkspaceSearchResult &result : m_searchResults) {
            documents.append(result.document());
            snippets.append(result.snippet());
        }
        m_searchList->listModel().setItems(std::move(documents), std::move(snippets));
        m_searchArea->setCurrentWidget(m_searchList);
        return;
    }
    // Empties the list before the message covers it, so it does not hold on to documents from an
    // earlier search.
    m_searchList->listModel().setItems({});
    m_searchMessageTitle->setText(blank ? kesto("Search your documents") : kesto("No matches found"));
    m_searchMessageDetail->setText(blank ? kesto("Try a word or a filter such as title:, tag:, or path:.")
                                         : kesto("Try another search term or filter."));
    m_searchArea->setCurrentIndex(0);
}

void KnowledgeWorkspaceView::fillPicker() {
    // Filled when the section shows, not on every snapshot: a workspace of 10,000 documents
    // should not rebuild a menu nobody looks at.
    if (m_pickerStale) {
        const QSignalBlocker blocker(m_picker);
        m_picker->clear();
        // The prompt takes item 0, so document i sits at item i + 1: the third document has row 2
        // as its data and is item 3.
        m_picker->addItem(kesto("Choose a document"), -1);
        const QList<WorkspaceDocument> &documents = m_snapshot.documents();
        for (qsizetype i = 0; i < documents.size(); ++i)
            m_picker->addItem(documents.at(i).title(), int(i));
        m_pickerStale = false;
    }
    // Stays at the prompt when nothing is selected or when the selected document is not in this
    // snapshot. The stored id is left as it is, so the selection returns if a later snapshot has
    // the document again.
    int item = 0;
    if (m_selectedDocumentID) {
        const QList<WorkspaceDocument> &documents = m_snapshot.documents();
        for (qsizetype i = 0; i < documents.size(); ++i)
            if (documents.at(i).id() == *m_selectedDocumentID) {
                item = int(i) + 1;
                break;
            }
    }
    const QSignalBlocker blocker(m_picker);
    m_picker->setCurrentIndex(item);
}

// Looks up the selected document in the present snapshot and asks the provider for the documents
// that link to it. An id that is no longer in the snapshot is treated like no selection.
void KnowledgeWorkspaceView::updateBacklinksSection() {
    fillPicker();
    std::optional<WorkspaceDocument> subject;
    if (m_selectedDocumentID)
        for (const WorkspaceDocument &document : m_snapshot.documents())
            if (document.id() == *m_selectedDocumentID) {
                // Copied out of the snapshot, so the url stays valid whatever happens to the list
                // during the call to the provider.
                subject = document;
                break;
            }
    const QList<WorkspaceReference> backlinks = subject ? m_provider->backlinks(subject->url())
                                                        : QList<WorkspaceReference>();
    // Without a subject the list is empty and the caption reads 0 in its plural form.
    m_backlinksCaption->setText(localizedCount(backlinks.size(), "%lld backlink", "%lld backlinks"));
    if (subject && !backlinks.isEmpty()) {
        QList<WorkspaceDocument> sources;
        QStringList contexts;
        // Source and context are appended in step, because the list pairs them by position.
        for (const WorkspaceReference &reference : backlinks) {
            sources.append(reference.source());
            contexts.append(reference.context());
        }
        m_backlinksList->listModel().setItems(std::move(sources), std::move(contexts));
        m_backlinksArea->setCurrentWidget(m_backlinksList);
        return;
    }
    m_backlinksList->listModel().setItems({});
    // Tells the two empty cases apart: a document that nothing links to, and no document chosen.
    m_backlinksMessageTitle->setText(subject ? kesto("No backlinks") : kesto("Choose a document"));
    m_backlinksMessageDetail->setText(subject ? kesto("No documents link to this note yet.")
                                              : kesto("Select a document to see its backlinks."));
    m_backlinksArea->setCurrentIndex(0);
}

void KnowledgeWorkspaceView::updateGraphSection() {
    const WorkspaceGraph &graph = m_snapshot.graph();
    // The format has two equal placeholders, nodes first and links second, so a translation has to
    // keep that order. A placeholder that is not found is passed over.
    QString caption = kesto("%lld nodes  ·  %lld links");
    const QString nodes = QString::number(graph.nodes().size());
    const qsizetype first = caption.indexOf(QLatin1String("%lld"));
    if (first >= 0)
        caption.replace(first, 4, nodes);
    // The search goes on after the number just inserted. With 12 nodes the first placeholder is at
    // 0 and the caption starts with "12", so the second search begins at position 2.
    const qsizetype second = caption.indexOf(QLatin1String("%lld"), first < 0 ? 0 : first + nodes.size());
    if (second >= 0)
        caption.replace(second, 4, QString::number(graph.edges().size()));
    m_graphCaption->setText(caption);
    // The graph goes in before the selection, so the selected id is applied to the new nodes and
    // not to the old ones.
    m_graphCanvas->setGraph(graph);
    m_graphCanvas->setSelectedID(m_selectedDocumentID);
}

void KnowledgeWorkspaceView::chooseFolder() {
    Platform::OpenPanelRequest request;
    request.title = kesto("Choose Markdown Workspace");
    request.chooseDirectories = true;
    // The dialog answers later, when the view may be gone; the QPointer is then null and the
    // answer is dropped. An empty list of urls means that nothing was chosen.
    const QPointer<KnowledgeWorkspaceView> self(this);
    m_services.fileDialogs->chooseToOpen(window(), request, [self](QList<QUrl> urls) {
        if (!self || urls.isEmpty())
            return;
        // Counted before the coroutine starts, because it runs at once up to its first suspension
        // and could reach operationEnded before the call returns.
        ++self->m_runningOperations;
        self->m_refreshButton->setEnabled(false);
        // Dropping the returned task does not stop the coroutine, which runs on and reports
        // through the view.
        auto task = runFolderOperation(self, self->m_provider, urls.constFirst());
    });
}

void KnowledgeWorkspaceView::refreshFolder() {
    // As in chooseFolder, the operation is counted before it starts, so operationEnded has
    // something to take away even if it finishes at once.
    ++m_runningOperations;
    m_refreshButton->setEnabled(false);
    auto task = runFolderOperation(QPointer<KnowledgeWorkspaceView>(this), m_provider, std::nullopt);
}

// Opens the given folder, or refreshes the open one when folder is nullopt. The arguments are
// taken by value so that they live in the coroutine's frame: the shared pointer keeps the provider
// alive across the wait, and the QPointer shows whether the view survived it.
QCoro::Task<void> KnowledgeWorkspaceView::runFolderOperation(QPointer<KnowledgeWorkspaceView> self,
                                                             std::shared_ptr<KnowledgeWorkspaceProviding> provider,
                                                             std::optional<QUrl> folder) {
    // The outcome is only recorded inside the try and acted on below, after the check that the
    // view still exists.
    std::optional<QString> failure;
    bool succeeded = false;
    try {
        if (folder) {
            auto opening = provider->openWorkspace(*folder);
            co_await std::move(opening);
        } else {
            auto refreshing = provider->refresh();
            co_await std::move(refreshing);
        }
        succeeded = true;
    } catch (const CancellationError &) {
        // Overtaken by a later operation: that one reports, this one says nothing.
    } catch (const std::exception &error) {
        failure = errorText(error);
    }
    // The view may have been destroyed during the wait. Nothing is left to update then, and its
    // counter went with it.
    if (!self)
        co_return;
    if (succeeded)
        self->syncFromProvider();
    if (failure)
        self->showError(*failure);
    // Reached after success, failure and cancellation alike, so each increment of
    // m_runningOperations is matched by one decrement.
    self->operationEnded();
}

// A counter is needed instead of a flag because a folder can be chosen while a refresh still runs.
// With two operations the first to end takes it from 2 to 1, and the second to 0. The lower bound
// keeps it from going negative.
void KnowledgeWorkspaceView::operationEnded() {
    m_runningOperations = std::max(0, m_runningOperations - 1);
    m_refreshButton->setEnabled(!isRefreshing());
}

void KnowledgeWorkspaceView::showError(const QString &message) {
    // Held until the alert is answered, when the callback clears it if the view still exists.
    m_errorMessage = message;
    Platform::AlertRequest alert;
    alert.messageText = kesto("Workspace Error");
    alert.informativeText = m_errorMessage.value_or(kesto("Unknown error"));
    alert.style = Platform::AlertRequest::Style::warning;
    alert.buttons = {{kesto("OK"), Platform::AlertButton::Role::reject}};
    const QPointer<KnowledgeWorkspaceView> self(this);
    m_services.alerts->present(window(), alert, [self](Platform::AlertResponse) {
        if (self)
            self->m_errorMessage.reset();
    });
}

// Closes the folder and clears what the view kept for it: selection, query and results. The
// provider goes first, so that syncFromProvider at the end reads the state after closing.
void KnowledgeWorkspaceView::closeFolder() {
    m_provider->closeWorkspace();
    // Reset directly and not through setSelectedDocumentID, which could refresh the backlinks from
    // the old snapshot still held in m_snapshot. The canvas is therefore told separately.
    m_selectedDocumentID.reset();
    m_graphCanvas->setSelectedID(std::nullopt);
    m_query.clear();
    m_searchResults.clear();
    // Empties the field to match the cleared query with its signals blocked, so no search starts
    // from it. The search for the empty query runs once, in syncFromProvider.
    updateSearchSection();
    syncFromProvider();
}

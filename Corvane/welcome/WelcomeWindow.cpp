/*
 * Builds the window that introduces the application: a title row above a scrolling body, which
 * holds a text column and a panel beside or below it. One flag, m_showingHelp, picks the welcome
 * or the help state; setShowingHelp() changes it and applyState() brings the texts, the panels and
 * the shared action buttons into line. Resizes of the scroll area reach updateArrangement()
 * through the event filter, and requests from the navigation object arrive through
 * takeHelpRequest().
 */
#include "welcome/WelcomeWindow.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/FilledButton.h"
#include "appearance/Rule.h"
#include "appearance/SpacedText.h"
#include "appearance/TextButton.h"
#include "foundation/Bundle.h"
#include "foundation/CorvaneError.h"
#include "welcome/CorvaneWelcomeNavigation.h"
#include "welcome/DemoPanel.h"
#include "welcome/HelpPanel.h"
#include "welcome/SampleDocument.h"
#include "welcome/WelcomeTitleRow.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMenuBar>
#include <QScrollArea>
#include <QShortcut>

using Role = CorvaneAppearance::Role;

namespace {
// The constructor fills this in, so make() in showOrRaise() has nothing to register. QPointer
// turns null by itself when the window is destroyed.
QPointer<WelcomeWindow> openWindow;

// A spacing item, then the widget, in a column.
void add(QVBoxLayout *column, int spaceAbove, QWidget *widget) {
    column->addSpacing(spaceAbove);
    // Each call adds two layout items, which the indexes in applyState() count. Left alignment
    // keeps the widget at its own width instead of stretching it across the column.
    column->addWidget(widget, 0, Qt::AlignLeft);
}

QVBoxLayout *columnOf(QWidget *widget) {
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    // With no spacing of the layout's own, the distances given to add() and addSpacing() are the
    // exact gaps.
    column->setSpacing(0);
    return column;
}
} // namespace

// The navigation object is kept by reference and must outlive the window. Both state groups and
// both panels have to exist before the first applyState(), which uses them unchecked.
WelcomeWindow::WelcomeWindow(CorvaneWelcomeNavigation &navigation, Services services, QWidget *parent)
    : QWidget(parent), m_navigation(navigation), m_services(std::move(services)) {
    openWindow = this;
    setObjectName(QStringLiteral("welcomeWindow"));
    // Closing deletes the window, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    CorvaneAppearance::bindBackground(this, Role::shell);

    auto *frame = columnOf(this);
    m_titleRow = new WelcomeTitleRow(this);
    m_titleRow->setObjectName(QStringLiteral("welcomeTitle"));
    frame->addWidget(m_titleRow);
    frame->addWidget(new Rule(this));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("welcomeBody"));
    // Its controls are the stops; Tab brings each into view.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    frame->addWidget(m_scroll, 1);

    auto *content = new QWidget;
    CorvaneAppearance::bindBackground(content, Role::shell);
    m_body = new QBoxLayout(QBoxLayout::LeftToRight, content);
    m_leftColumn = new QWidget(content);
    m_leftColumn->setObjectName(QStringLiteral("welcomeLeftColumn"));
    buildLeftColumn(m_leftColumn);
    m_body->addWidget(m_leftColumn, 0, Qt::AlignTop);
    m_demo = new DemoPanel(content);
    m_demo->setObjectName(QStringLiteral("demoPanel"));
    m_help = new HelpPanel(SampleDocument::fileName, content);
    auto *right = new QWidget(content);
    auto *rightColumn = columnOf(right);
    rightColumn->addWidget(m_demo);
    rightColumn->addWidget(m_help);
    rightColumn->addStretch(1);
    m_body->addWidget(right, 1, Qt::AlignTop);
    // The scroll area takes ownership of content, which was made without a parent. QScrollArea
    // needs the content's layout to be in place before this call.
    m_scroll->setWidget(content);
    // Installed only now because a resize leads to updateArrangement(), which uses m_body and
    // m_leftColumn.
    m_scroll->installEventFilter(this);

    auto *open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, [this] { emit openMarkdownRequested(window()); });

    connect(&m_navigation, &CorvaneWelcomeNavigation::helpRequestedChanged, this, [this] { takeHelpRequest(); });
    // Called directly: setShowingHelp(false) would return early, leaving the labels empty and the
    // action buttons in no layout.
    applyState();
    updateArrangement();
    // Picks up a request made before this window existed, whose change signal it could not
    // receive.
    takeHelpRequest();
    resize(1280, 800);
}

WelcomeWindow::~WelcomeWindow() = default;

WelcomeWindow *WelcomeWindow::current() { return openWindow; }

WelcomeWindow *WelcomeWindow::showOrRaise(const std::function<WelcomeWindow *()> &make) {
    // make() runs only when no window is open, and may return null to show nothing.
    WelcomeWindow *window = openWindow ? openWindow.data() : make();
    if (!window)
        return nullptr;
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void WelcomeWindow::buildLeftColumn(QWidget *columnWidget) {
    auto *column = columnOf(columnWidget);
    // The header and the headline start empty; applyState() sets their text for the current state.
    m_header = new SpacedText(QString(), CorvaneAppearance::monoFont(12), Role::blue, 0, columnWidget);
    m_header->setObjectName(QStringLiteral("welcomeHeader"));
    add(column, 7, m_header);
    m_title = new SpacedText(QString(), CorvaneAppearance::displayFont(62), Role::ink, -4, columnWidget);
    m_title->setObjectName(QStringLiteral("welcomeHeadline"));
    add(column, 29, m_title);

    // The two action buttons, moved between the two states' columns.
    m_actions = new QWidget(columnWidget);
    auto *actions = columnOf(m_actions);
    // Replaces the zero spacing from columnOf() with the gap between the two buttons.
    actions->setSpacing(13);
    auto *sample = new FilledButton(tr("Show sample in Finder"), QStringLiteral("arrow.up.right"),
                                    {Role::blue, std::nullopt, Role::accentText, 6}, QSize(230, 46), m_actions);
    sample->setObjectName(QStringLiteral("showSampleButton"));
    sample->setAccessibleDescription(tr("Selects the sample file in Finder, where you can press Space to preview it."));
    connect(sample, &QAbstractButton::clicked, this, [this] { showSampleInFinder(); });
    auto *open = new FilledButton(tr("Open Markdown…"), QStringLiteral("folder"), {Role::paper, Role::line, Role::ink, 6},
                                  QSize(230, 42), m_actions);
    open->setObjectName(QStringLiteral("openMarkdownButton"));
    connect(open, &QAbstractButton::clicked, this, [this] { emit openMarkdownRequested(window()); });
    actions->addWidget(sample);
    actions->addWidget(open);

    m_welcomeItems = new QWidget(columnWidget);
    m_welcomeLayout = columnOf(m_welcomeItems);
    add(m_welcomeLayout, 17,
        new SpacedText(tr("See diagrams, math and tables in place."), CorvaneAppearance::systemFont(18), Role::ink, 0,
                       m_welcomeItems));
    add(m_welcomeLayout, 8,
        new SpacedText(tr("Select a file in Finder, then press Space."), CorvaneAppearance::systemFont(15), Role::muted,
                       0, m_welcomeItems));
    m_welcomeLayout->addSpacing(27);
    m_welcomeLayout->addWidget(new Rule(m_welcomeItems));
    add(m_welcomeLayout, 24, new SpacedText(tr("TRY IT IN FINDER"), CorvaneAppearance::monoFont(11), Role::blue, 0, m_welcomeItems));
    add(m_welcomeLayout, 16,
        new SpacedText(tr("We’ll select a sample in Finder.\nPress Space to preview it."),
                       CorvaneAppearance::systemFont(15), Role::ink, 5, m_welcomeItems));
    m_welcomeLayout->addSpacing(30); // the action buttons go here
    auto *getHelp = new TextButton(tr("Quick Look not working? Get help →"), CorvaneAppearance::systemFont(13, QFont::DemiBold),
                                   Role::blue, m_welcomeItems);
    getHelp->setObjectName(QStringLiteral("getHelpButton"));
    connect(getHelp, &QAbstractButton::clicked, this, [this] { setShowingHelp(true); });
    add(m_welcomeLayout, 40, getHelp);
    column->addWidget(m_welcomeItems);

    m_helpItems = new QWidget(columnWidget);
    m_helpLayout = columnOf(m_helpItems);
    add(m_helpLayout, 18,
        new SpacedText(tr("If the sample didn’t preview as expected,\ntry these steps, or open a file directly."),
                       CorvaneAppearance::systemFont(16), Role::ink, 5, m_helpItems));
    m_helpLayout->addSpacing(62); // the action buttons go here
    m_helpLayout->addSpacing(70);
    m_helpLayout->addWidget(new Rule(m_helpItems));
    add(m_helpLayout, 24, new SpacedText(tr("STILL NEED A HAND?"), CorvaneAppearance::monoFont(11), Role::blue, 0, m_helpItems));
    auto *support = new TextButton(tr("Contact support →"), CorvaneAppearance::systemFont(14, QFont::DemiBold), Role::blue,
                                   m_helpItems);
    support->setObjectName(QStringLiteral("contactSupportLink"));
    // Looked up once, while the window is built, and copied into the click handler; a later change
    // of the configured address does not reach an open window.
    const auto mail = supportUrl();
    connect(support, &QAbstractButton::clicked, this, [this, mail] {
        if (mail)
            m_services.urlOpener->open(*mail);
    });
    add(m_helpLayout, 16, support);
    // An explicit hide lasts when the help group is shown later, so without an address the link
    // stays out of sight.
    support->setVisible(mail.has_value());
    auto *back = new TextButton(tr("← Back to welcome"), CorvaneAppearance::systemFont(13, QFont::DemiBold), Role::blue,
                                m_helpItems);
    back->setObjectName(QStringLiteral("backToWelcomeButton"));
    connect(back, &QAbstractButton::clicked, this, [this] { setShowingHelp(false); });
    add(m_helpLayout, 24, back);
    column->addWidget(m_helpItems);
    column->addStretch(1);
}

void WelcomeWindow::setShowingHelp(bool showing) {
    if (showing == m_showingHelp)
        return;
    m_showingHelp = showing;
    // The state is applied before the signal goes out, so receivers already find the window in its
    // new state.
    applyState();
    emit showingHelpChanged(showing);
}

void WelcomeWindow::applyState() {
    const QString title = m_showingHelp ? tr("Quick Look help") : QStringLiteral("Corvane");
    setWindowTitle(title);
    m_titleRow->setText(title);
    m_header->setText(headerLabel());
    m_title->setText(m_showingHelp ? tr("Let’s get the\npreview working.") : tr("Markdown,\nright in Finder."));
    m_title->setFont(CorvaneAppearance::displayFont(m_showingHelp ? 60 : 62));
    // The buttons sit after the state's text: index 3 of the welcome items (after the spacing of
    // 30), index 3 of the help items (after the spacing of 62).
    QVBoxLayout *target = m_showingHelp ? m_helpLayout : m_welcomeLayout;
    // Spacings count as items. In the welcome column four add() calls make eight, and the spacing
    // of 27, the rule and the spacing of 30 make three more, so 0 to 10 lie above the buttons. In
    // the help column one add() and the spacing of 62 fill 0 to 2. An item added or removed above
    // the buttons shifts these numbers.
    const int index = m_showingHelp ? 3 : 11;
    // Inserting takes the buttons out of the layout they were in and makes them children of the
    // target group; otherwise they would be hidden along with the other group below.
    target->insertWidget(index, m_actions, 0, Qt::AlignLeft);
    m_welcomeItems->setVisible(!m_showingHelp);
    m_helpItems->setVisible(m_showingHelp);
    m_demo->setVisible(!m_showingHelp);
    m_help->setVisible(m_showingHelp);
}

QString WelcomeWindow::headerLabel() const {
    return headerLabel(m_showingHelp, Platform::Bundle::main().infoValue(QStringLiteral("CFBundleShortVersionString")));
}

QString WelcomeWindow::headerLabel(bool showingHelp, const QVariant &shortVersion) {
    if (showingHelp)
        return QStringLiteral("CORVANE   /   HELP");
    // The stored type is compared because a number would convert to text as well. The string "2.0"
    // is shown as it is, while a number 2 or an absent value gives "1.2"; an empty string counts
    // as text and leaves the place after the slash blank.
    const bool text = shortVersion.metaType() == QMetaType::fromType<QString>();
    return tr("CORVANE   /   %1").arg(text ? shortVersion.toString() : QStringLiteral("1.2"));
}

std::optional<QUrl> WelcomeWindow::supportUrl() {
    const QVariant address = Platform::Bundle::main().infoValue(QStringLiteral("CorvaneSupportEmail"));
    // Trimming serves only this test: an address of blanks counts as missing, but any other goes
    // into the link with its surrounding spaces.
    if (address.metaType() != QMetaType::fromType<QString>() || address.toString().trimmed().isEmpty())
        return std::nullopt;
    // Strict parsing makes the URL invalid when the address holds characters a URL may not
    // contain, such as a space, instead of repairing it. The subject is therefore already
    // percent-encoded.
    const QUrl url(QStringLiteral("mailto:") + address.toString() + QStringLiteral("?subject=Corvane%20support"),
                   QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("mailto"))
        return std::nullopt;
    return url;
}

void WelcomeWindow::setMenuBar(QMenuBar *menuBar) {
    // The menu bar must not be null, as its size hint is read below. With a hint 24 high the
    // window becomes 1280 × 824, whatever size it had before.
    layout()->setMenuBar(menuBar);
    // The content keeps its 1280 × 800; the menus come on top.
    resize(1280, 800 + menuBar->sizeHint().height());
}

bool WelcomeWindow::usesRowArrangement() const { return m_body->direction() == QBoxLayout::LeftToRight; }

void WelcomeWindow::updateArrangement() {
    // Should a layout change below resize the scroll area at once, the nested call ends here.
    if (m_arranging)
        return;
    m_arranging = true;
    // The width without scroll bars decides, so a tall page does not move the breakpoint.
    const bool row = m_scroll->maximumViewportSize().width() >= rowArrangementWidth;
    // At a width of 960 the two margins of 68, the left column's 390 and the gap of 54 leave 380
    // for the panel; at 1280 they leave 700. At 959 the parts are stacked.
    if (row) {
        m_body->setDirection(QBoxLayout::LeftToRight);
        m_body->setSpacing(54);
        m_body->setContentsMargins(68, 37, 68, 48);
        m_leftColumn->setFixedWidth(390);
    } else {
        m_body->setDirection(QBoxLayout::TopToBottom);
        m_body->setSpacing(36);
        m_body->setContentsMargins(32, 37, 32, 48);
        // setFixedWidth() set both the minimum and the maximum, so both are released here;
        // otherwise the stacked column would stay 390 wide.
        m_leftColumn->setMinimumWidth(0);
        m_leftColumn->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    m_arranging = false;
}

bool WelcomeWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_scroll && event->type() == QEvent::Resize)
        updateArrangement();
    // The resize is only observed: it is passed on, so the scroll area still handles it.
    return QWidget::eventFilter(watched, event);
}

void WelcomeWindow::takeHelpRequest() {
    if (!m_navigation.helpRequested())
        return;
    // Showing help comes first, then the request is cleared so that it is served once. If clearing
    // it signals a change, the nested call returns at the check above. A request made while help
    // is already showing is cleared too.
    setShowingHelp(true);
    m_navigation.setHelpRequested(false);
}

void WelcomeWindow::showSampleInFinder() {
    QString path;
    try {
        path = SampleDocument::prepare(m_services.dataFolder);
    } catch (const CorvaneError &error) {
        // A stored error means its alert is still unanswered, so repeated clicks that fail do not
        // stack up alerts.
        if (m_sampleError)
            return;
        // Stored before the alert is presented, so that even an answer given at once finds it and
        // resets it.
        m_sampleError = error.errorDescription();
        Platform::AlertRequest alert;
        alert.messageText = tr("Couldn’t show the sample");
        alert.informativeText = *m_sampleError;
        alert.buttons = {{tr("OK"), Platform::AlertButton::Role::reject}};
        // The answer may come after the window has been closed and deleted; the guarded pointer is
        // then null and the handler does nothing.
        QPointer<WelcomeWindow> self(this);
        m_services.alerts->present(this, alert, [self](Platform::AlertResponse) {
            if (self)
                self->m_sampleError.reset();
        });
        return;
    }
    m_services.reveal->reveal({QUrl::fromLocalFile(path)});
}

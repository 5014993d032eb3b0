/*
 * Builds the About pane once, in its constructor, from text values of the application's
 * information dictionary. Static helpers turn those values into the version line, the feedback
 * mail address and the link title, and the two buttons hand their URLs to the opener passed in.
 * The version line serves twice, on the pane and in the subject of the feedback mail.
 */
#include "settings/AboutView.h"

#include "appearance/CorvaneAppearance.h"
#include "appearance/Rule.h"
#include "appearance/SpacedText.h"
#include "appearance/TextButton.h"
#include "foundation/Bundle.h"
#include "settings/SettingsButton.h"
#include "settings/SettingsHeading.h"
#include "settings/SettingsLayout.h"
#include "settings/SettingsSectionLabel.h"


using Role = CorvaneAppearance::Role;

namespace {
// A missing value or one of another type gives an empty text; a number is not converted.
QString infoText(const QString &key) {
    const QVariant value = Platform::Bundle::main().infoValue(key);
    return value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
}
} // namespace

QString AboutView::versionText(const QVariant &shortVersion) {
    // Only a real text counts as a version: "1.2" gives "Version 1.2", while a number 1.2 gives
    // "Version —".
    const QString version =
        shortVersion.metaType() == QMetaType::fromType<QString>() ? shortVersion.toString() : QStringLiteral("—");
    return tr("Version %1").arg(version);
}

QString AboutView::versionText() {
    return versionText(Platform::Bundle::main().infoValue(QStringLiteral("CFBundleShortVersionString")));
}

QUrl AboutView::feedbackURL(const QString &address, const QString &versionLine) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    // Encoded before it joins the query, so that a "&" or "#" in the version line cannot end the
    // subject early. "Corvane Feedback — Version 1.2" becomes
    // "Corvane%20Feedback%20%E2%80%94%20Version%201.2".
    const QByteArray subject = QUrl::toPercentEncoding(tr("Corvane Feedback — %1").arg(versionLine));
    url.setQuery(QStringLiteral("subject=") + QString::fromLatin1(subject), QUrl::StrictMode);
    // The address is tested by itself, since an empty one must give the plain "mailto:" without a
    // subject.
    if (url.isValid() && !address.isEmpty())
        return QUrl(url.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    return QUrl(QStringLiteral("mailto:") + address);
}

QUrl AboutView::feedbackURL() { return feedbackURL(infoText(QStringLiteral("CorvaneSupportEmail")), versionText()); }

QString AboutView::repositoryLinkTitle(const QUrl &repository) {
    // Removing the scheme leaves the two slashes in front of the host, so they are cut separately.
    QString title = repository.toString(QUrl::RemoveScheme);
    if (title.startsWith(QLatin1String("//")))
        title.remove(0, 2);
    return title + QStringLiteral(" ↗");
}

AboutView::AboutView(const QString &number, std::shared_ptr<Platform::ExternalUrlOpener> urlOpener, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("aboutPane"));
    SettingsLayout column(this);
    column.add(0, new SettingsHeading(number, tr("About Corvane"), tr("A little more room to read."), this), true);
    column.add(27, new SettingsSectionLabel(tr("EDITION"), this));
    column.add(16, new SpacedText(QStringLiteral("Corvane"), CorvaneAppearance::displayFont(24), Role::ink, 0, this));
    auto *version = new SpacedText(versionText(), CorvaneAppearance::systemFont(13), Role::muted, 0, this);
    version->setObjectName(QStringLiteral("versionLine"));
    column.add(4, version);
    column.add(24, new Rule(this), true);
    column.add(26, new SpacedText(infoText(QStringLiteral("CorvaneLicenseLine")), CorvaneAppearance::systemFont(14),
                                  Role::ink, 0, this));
    const QUrl repository(infoText(QStringLiteral("CorvaneSourceRepositoryURL")), QUrl::StrictMode);
    auto *repositoryLink =
        new TextButton(repositoryLinkTitle(repository), CorvaneAppearance::systemFont(13), Role::blue, this);
    repositoryLink->setObjectName(QStringLiteral("repositoryLink"));
    // The button is always made but shown only for a valid https address, so a missing dictionary
    // value leaves no dead link on the pane.
    const bool webAddress = repository.isValid() && repository.scheme() == QLatin1String("https");
    repositoryLink->setVisible(webAddress);
    // The shared pointer is captured by value, so the opener lives at least as long as this
    // connection.
    connect(repositoryLink, &QAbstractButton::clicked, this, [urlOpener, repository] { urlOpener->open(repository); });
    column.add(10, repositoryLink);
    auto *feedback = new SettingsButton(tr("Send Feedback…"), false, this);
    feedback->setObjectName(QStringLiteral("sendFeedbackButton"));
    // The mail URL is put together at the click, not when the pane is built.
    connect(feedback, &QAbstractButton::clicked, this, [urlOpener] { urlOpener->open(feedbackURL()); });
    column.add(32, feedback);
}

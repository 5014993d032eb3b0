#pragma once

#include "desktop/ExternalUrlOpener.h"

#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

// About: the product, its version, the licence line, the source repository and the feedback mail,
// from the application's information dictionary.
class AboutView : public QWidget {
    Q_OBJECT

public:
    AboutView(const QString &number, std::shared_ptr<Platform::ExternalUrlOpener> urlOpener, QWidget *parent = nullptr);

    // "Version " and the version text of the information dictionary, else the em dash.
    static QString versionText(const QVariant &shortVersion);
    static QString versionText();
    // mailto:<address>?subject=Corvane Feedback — <version line>, percent-encoded; "mailto:" and the
    // address when that gives no valid URL.
    static QUrl feedbackURL(const QString &address, const QString &versionLine);
    static QUrl feedbackURL();
    // The repository address without its scheme, then " ↗".
    static QString repositoryLinkTitle(const QUrl &repository);
};

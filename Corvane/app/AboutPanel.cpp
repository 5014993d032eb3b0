/*
 * Gathers the About text from the main bundle's information dictionary and presents it as an alert
 * with no parent and no callback. Building the request is separate from showing it, so the text
 * can be had without an alert.
 */
#include "app/AboutPanel.h"

#include "foundation/Bundle.h"
#include "settings/AboutView.h"

#include <QStringList>

namespace {
// A missing key and a value that is not a string both give an empty string, which request() takes
// as nothing to add.
QString infoText(const QVariantMap &info, const char *key) {
    const QVariant value = info.value(QLatin1String(key));
    return value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
}
} // namespace

Platform::AlertRequest AboutPanel::request() {
    const QVariantMap info = Platform::Bundle::main().infoDictionary();
    QString version = AboutView::versionText(info.value(QStringLiteral("CFBundleShortVersionString")));
    // Version 1.2 with build 34 reads "1.2 (34)"; without a build the brackets are left out too.
    if (const QString build = infoText(info, "CFBundleVersion"); !build.isEmpty())
        version += QStringLiteral(" (%1)").arg(build);
    QStringList lines{version};
    if (const QString licence = infoText(info, "CorvaneLicenseLine"); !licence.isEmpty())
        lines << licence;
    Platform::AlertRequest request;
    request.messageText = QStringLiteral("Corvane");
    request.informativeText = lines.join(u'\n');
    request.style = Platform::AlertRequest::Style::informational;
    request.modality = Platform::AlertRequest::Modality::application;
    return request;
}

void AboutPanel::show(Platform::Alerts &alerts) { alerts.present(nullptr, request(), nullptr); }

#include "WidgetTestSupport.h"

#include "SystemAppearance.h"
#include "TestSupport.h"

#include <QDir>
#include <QPixmap>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace TestSupport {

void showOffscreen(QWidget &widget, QSize size) {
    if (size.isValid())
        widget.resize(size);
    widget.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&widget)) << "window not exposed";
    QCoreApplication::processEvents();
}

void saveShot(const QImage &image, const QString &label) {
    const QString folder = qEnvironmentVariable("CORVANE_TEST_SHOTS");
    if (folder.isEmpty())
        return;
    QString name = label;
    if (const auto *info = ::testing::UnitTest::GetInstance()->current_test_info())
        name = QStringLiteral("%1.%2-%3").arg(QString::fromUtf8(info->test_suite_name()),
                                              QString::fromUtf8(info->name()), label);
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(image.save(path, "PNG")) << "could not save " << path.toStdString();
}

QImage grab(QWidget &widget, const QString &label) {
    QCoreApplication::processEvents();
    QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    saveShot(image, label);
    return image;
}

QColor pixel(const QImage &image, QPoint at) { return QColor::fromRgb(image.pixel(at)); }

ForcedAppearance::ForcedAppearance(Platform::PageAppearance appearance) { set(appearance); }

ForcedAppearance::~ForcedAppearance() { Platform::SystemAppearance::shared().setOverride(std::nullopt); }

void ForcedAppearance::set(Platform::PageAppearance appearance) {
    Platform::SystemAppearance::shared().setOverride(appearance);
}

QString appearanceName(Platform::PageAppearance appearance) {
    return appearance == Platform::PageAppearance::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

} // namespace TestSupport

QString TestSupport::shownTitle(QWidget &window) {
    // Made without showing when the window has no native window yet.
    if (!window.windowHandle())
        window.winId();
    return window.windowHandle()->title();
}

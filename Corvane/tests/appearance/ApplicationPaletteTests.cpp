// Qt's own widgets under the application palette: they show the appearance's grounds and inks,
// light and dark, and follow a switch while running.
#include "TestSupport.h"
#include "WidgetTestSupport.h"
#include "app/SystemAppearance.h"
#include "appearance/ApplicationPalette.h"
#include "appearance/CorvaneAppearance.h"
#include "desktop/Alerts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <functional>

namespace {

using Role = CorvaneAppearance::Role;
using Platform::PageAppearance;

class ApplicationPaletteTest : public ::testing::Test {
protected:
    void SetUp() override { ApplicationPalette::follow(); }
    // Runs even when an ASSERT leaves a test early, so popups and tool tips still on screen don't
    // stay visible into the next test.
    void TearDown() override {
        ApplicationPalette::stopFollowing();
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                window->hide();
        }
    }
};

// Where one standard widget is measured: the widget to grab, the region holding text (or a mark)
// on its ground, the role that ground comes from, and how far the style may shade it.
struct Probe {
    const char *name;
    // Called anew for each appearance, so the region fits the geometry at the time of the grab.
    std::function<QWidget *()> widget;
    // In the coordinates of the widget that is grabbed, which is often a parent of the one being
    // measured.
    std::function<QRect()> region;
    Role ground;
    int shading;
    // False where the region holds a mark instead of letters, which lowers the contrast asked for
    // from 4.5 to 1.3.
    bool text = true;
};

// Puts up all the widgets first, then grabs them in three rounds without closing them in between.
// A widget that takes its colours only when it is created would therefore still be light in the
// dark round and fail there.
TEST_F(ApplicationPaletteTest, QtWidgetsShowTheRolesInLightAndDarkAndFollowASwitch) {
    TestSupport::ForcedAppearance forced(PageAppearance::light);
    ASSERT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"))
        << "the style these grounds were measured with";

    QWidget host;
    host.setObjectName(QStringLiteral("host"));
    auto *column = new QVBoxLayout(&host);
    auto *menuBar = new QMenuBar(&host);
    QMenu *fileMenu = menuBar->addMenu(QStringLiteral("File"));
    menuBar->addMenu(QStringLiteral("Workspace"));
    column->setMenuBar(menuBar);
    auto *combo = new QComboBox(&host);
    combo->addItems({QStringLiteral("Letter"), QStringLiteral("A4"), QStringLiteral("Legal")});
    column->addWidget(combo);
    auto *bar = new QScrollBar(Qt::Vertical, &host);
    bar->setRange(0, 100);
    bar->setPageStep(20);
    bar->setFixedHeight(160);
    column->addWidget(bar);
    TestSupport::showOffscreen(host, QSize(360, 300));

    fileMenu->addAction(QStringLiteral("New Document"));
    fileMenu->addAction(QStringLiteral("Open Markdown…"));
    fileMenu->popup(host.mapToGlobal(QPoint(0, menuBar->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fileMenu));
    combo->showPopup();
    // The list that a combo box drops down lives in a top-level window of its own, which is
    // reached through the view.
    QWidget *popup = combo->view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));

    Platform::AlertRequest request;
    request.messageText = QStringLiteral("Do you want to save the changes?");
    request.informativeText = QStringLiteral("Your changes will be lost if you don’t save them.");
    request.buttons = {{QStringLiteral("Save")}, {QStringLiteral("Don’t Save")}};
    Platform::Alerts::standard()->present(&host, request, [](Platform::AlertResponse) {});
    // The alert is looked up as a child of host, the parent it was presented on. Nothing answers
    // it, so it stays open through the three rounds.
    auto *alert = host.findChild<QMessageBox *>();
    ASSERT_NE(alert, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));

    QFileDialog panel(nullptr, QStringLiteral("Open"));
    // A native dialog would have no Qt child widgets to find or grab. The source folder gives the
    // list some entries, and so some ink to measure.
    panel.setOption(QFileDialog::DontUseNativeDialog);
    panel.setDirectory(QStringLiteral(CORVANE_SOURCE_DIR));
    TestSupport::showOffscreen(panel, QSize(640, 420));
    // These are the object names Qt gives the widgets inside its own file dialog, so the lookups
    // depend on Qt keeping them.
    auto *fileList = panel.findChild<QAbstractItemView *>(QStringLiteral("listView"));
    auto *fileNameLabel = panel.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(fileList, nullptr);
    ASSERT_NE(fileNameLabel, nullptr);

    QToolTip::showText(host.mapToGlobal(QPoint(20, 20)), QStringLiteral("Export PDF"), &host);
    // QTipLabel is private to Qt, so the tool tip is recognised by its class name among the
    // top-level windows, and polled for until it is visible.
    QWidget *tip = nullptr;
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->inherits("QTipLabel") && window->isVisible())
                tip = window;
        return tip != nullptr;
    }));

    // Moves a widget's rectangle into the coordinates of the ancestor that is grabbed: mapping its
    // own origin gives the offset, and the size stays the same.
    const auto inside = [](QWidget *widget, QWidget *in) {
        return QRect(widget->mapTo(in, QPoint(0, 0)), widget->size());
    };
    // Some regions are cut in from the edge to leave out the frame, 3 pixels on each side for the
    // combo box and 2 for the file list and tool tip. The combo popup is read at index 2, Legal,
    // because index 0 is the current item and its highlight would be measured as the ground.
    const Probe probes[] = {
        {"menu bar", [&] { return &host; },
         [&] { return menuBar->actionGeometry(fileMenu->menuAction()).united(QRect(QPoint(0, 0), menuBar->size())); },
         Role::shell, 0},
        {"open menu", [&] { return fileMenu; },
         [&] { return fileMenu->actionGeometry(fileMenu->actions().constLast()); }, Role::paper, 10},
        {"combo box", [&] { return &host; }, [&] { return inside(combo, &host).adjusted(3, 3, -3, -3); },
         Role::paper, 30}, // the style's gradient over the button colour, lighter while hovered
        {"combo popup", [&] { return popup; },
         [&] { return QRect(combo->view()->mapTo(popup, combo->view()->visualRect(combo->model()->index(2, 0)).topLeft()),
                            combo->view()->visualRect(combo->model()->index(2, 0)).size()); },
         Role::shell, 0},
        {"scroll bar", [&] { return &host; }, [&] { return inside(bar, &host); }, Role::paper, 24, false},
        {"alert", [&] { return alert; }, [&] { return QRect(QPoint(0, 0), alert->size()); }, Role::shell, 0},
        {"file panel", [&] { return &panel; }, [&] { return inside(fileNameLabel, &panel); }, Role::shell, 0},
        {"file list", [&] { return &panel; }, [&] { return inside(fileList, &panel).adjusted(2, 2, -2, -2); },
         Role::paper, 0},
        {"tool tip", [&] { return tip; }, [&] { return QRect(QPoint(0, 0), tip->size()).adjusted(2, 2, -2, -2); },
         Role::paper, 0},
    };

    // Light, dark, then light again: each switch happens while every widget is shown.
    for (PageAppearance appearance : {PageAppearance::light, PageAppearance::dark, PageAppearance::light}) {
        // The second light round catches colours left over from dark, which a single switch
        // couldn't show. The palette change reaches the widgets through events, so these are
        // processed before the grabs.
        forced.set(appearance);
        QCoreApplication::processEvents();
        const QString name = TestSupport::appearanceName(appearance);
        for (const Probe &probe : probes) {
            SCOPED_TRACE(std::string(probe.name) + " " + name.toStdString());
            QWidget *widget = probe.widget();
            widget->update();
            const QImage shot = TestSupport::grab(*widget, name + QStringLiteral("-") + QString::fromLatin1(probe.name));
            const QRect region = probe.region();
            const QColor ground = TestSupport::groundOf(shot, region);
            const QColor expected = CorvaneAppearance::color(probe.ground, appearance);
            EXPECT_LE(TestSupport::channelDistance(ground, expected), probe.shading)
                << "ground " << ground.name().toStdString() << ", role " << expected.name().toStdString();
            // Contrast is taken against the ground as measured and not against the role's colour,
            // so shading added by the style counts too.
            const QColor ink = TestSupport::inkOf(shot, region);
            if (probe.text) {
                EXPECT_GE(TestSupport::contrastRatio(ink, ground), 4.5)
                    << ink.name().toStdString() << " on " << ground.name().toStdString();
            } else {
                // The handle is seen against the groove.
                EXPECT_GE(TestSupport::contrastRatio(ink, ground), 1.3)
                    << ink.name().toStdString() << " on " << ground.name().toStdString();
            }
        }
    }
    QToolTip::hideText();
    combo->hidePopup();
    fileMenu->close();
}

TEST_F(ApplicationPaletteTest, StoppingPutsBackThePaletteThatWasThere) {
    // SetUp has already put our palette on, so it comes off first; otherwise the saved palette
    // would be ours and the comparisons at the end would prove nothing.
    ApplicationPalette::stopFollowing();
    const QPalette before = QApplication::palette();
    TestSupport::ForcedAppearance forced(PageAppearance::dark);
    ApplicationPalette::follow();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), CorvaneAppearance::color(Role::shell));
    // Tool tips are drawn from a palette of their own, so the application's palette alone doesn't
    // show that they were reached.
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), CorvaneAppearance::color(Role::paper));
    ApplicationPalette::stopFollowing();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), before.color(QPalette::Window));
    EXPECT_EQ(QApplication::palette().color(QPalette::Text), before.color(QPalette::Text));
}

TEST_F(ApplicationPaletteTest, TheDesktopPaletteUnderOursStillDecides) {
    // Without a portal or an override the desktop's palette decides; ours, made dark, must not
    // keep the decision dark once the desktop's palette is light again.
    Platform::SystemAppearance::shared().setOverride(std::nullopt);
    const QByteArray forcedByEnvironment = qgetenv("CORVANE_APPEARANCE");
    qunsetenv("CORVANE_APPEARANCE");
    const auto portalPreference = Platform::SystemAppearance::shared().portalPreference();
    if (portalPreference) {
        GTEST_SKIP() << "a desktop portal answers on this bus";
    }
    ApplicationPalette::stopFollowing();
    // Read after stopping, so this is the desktop's palette and not ours. The expectations below
    // count on it being light.
    const QPalette desktop = QApplication::palette();
    QPalette darkDesktop = desktop;
    darkDesktop.setColor(QPalette::Window, QColor(0x2A, 0x2A, 0x2A));
    ApplicationPalette::follow();

    // Setting a palette while following plays the part of a desktop change. The decision must come
    // from the palette just set, after which ours is installed over it, so the Window colour now
    // in place is our dark shell.
    QApplication::setPalette(darkDesktop); // the desktop goes dark under ours
    EXPECT_EQ(CorvaneAppearance::current(), PageAppearance::dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), CorvaneAppearance::color(Role::shell))
        << "ours is back on top";
    // What is installed is dark and what arrives is light. If our own palette fed the decision,
    // the appearance would stay dark from here on.
    QApplication::setPalette(desktop);
    EXPECT_EQ(CorvaneAppearance::current(), PageAppearance::light) << "ours, dark, does not hold the decision";
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              CorvaneAppearance::color(Role::shell, PageAppearance::light));
    // A forced dark and back: ours was dark in between, the light desktop decides again.
    Platform::SystemAppearance::shared().setOverride(PageAppearance::dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), CorvaneAppearance::color(Role::shell, PageAppearance::dark));
    Platform::SystemAppearance::shared().setOverride(std::nullopt);
    EXPECT_EQ(CorvaneAppearance::current(), PageAppearance::light);
    // Stopping comes first, since a palette set while following would be covered by ours again.
    ApplicationPalette::stopFollowing();
    QApplication::setPalette(desktop);
    if (!forcedByEnvironment.isNull())
        qputenv("CORVANE_APPEARANCE", forcedByEnvironment);
}

} // namespace

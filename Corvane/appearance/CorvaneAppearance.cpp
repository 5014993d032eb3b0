/*
 * Turns colour roles and type sizes into the colours and fonts the windows paint with. A role
 * indexes the dark or light table according to the current decision of SystemAppearance, whose
 * change signal the shared instance relays to the widgets bound here. The display and monospaced
 * faces need the font files registered first, so their getters call registerFonts() themselves;
 * its state is one process-wide record behind a mutex.
 */
#include "appearance/CorvaneAppearance.h"

#include "CorvaneTypography.h"
#include "app/SystemAppearance.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

#include <mutex>
#include <optional>

namespace {
const QString displayFamily = QStringLiteral("Instrument Serif");
const QString monoFamily = QStringLiteral("IBM Plex Mono");

// The mutex guards every field. ids is kept so that a test reset can unload exactly what was
// loaded.
struct FontRegistration {
    std::mutex mutex;
    bool done = false;
    int runs = 0;
    std::optional<QList<QUrl>> files; // a test's files in place of the core bundle's
    QList<int> ids;
};

FontRegistration &fontRegistration() {
    // Allocated once and not deleted, so it stays usable while other statics are destroyed at
    // exit.
    static FontRegistration *registration = new FontRegistration;
    return *registration;
}

// True when the family was registered by us or is installed on the system.
bool hasFamily(const QString &family) { return QFontDatabase::families().contains(family); }
} // namespace

// Both tables follow the order of Role: muted, at position 4, is 0xB9C1D3 here and 0x525D70 in the
// light table. A new role needs a value at the same position in both and a larger roleCount; a
// value left out at the end would become 0, black.
const std::array<quint32, CorvaneAppearance::roleCount> CorvaneAppearance::darkValues = {
    0x202536, 0x1B2030, 0x272E42, 0xF3EFE7, 0xB9C1D3, 0x455067,
    0xAFBAFF, 0x293767, 0x182541, 0xA5DBBC, 0x22293B};
const std::array<quint32, CorvaneAppearance::roleCount> CorvaneAppearance::lightValues = {
    0xF3EFE7, 0xEAE5DA, 0xFCFAF5, 0x20283D, 0x525D70, 0xD5CFBF,
    0x354BD1, 0xEBEDFB, 0xFFFFFF, 0x236045, 0xE8E5DF};

CorvaneAppearance::CorvaneAppearance() {
    connect(&Platform::SystemAppearance::shared(), &Platform::SystemAppearance::changed, this,
            [this] { emit changed(); });
}

CorvaneAppearance &CorvaneAppearance::shared() {
    static CorvaneAppearance *instance = new CorvaneAppearance;
    return *instance;
}

CorvaneAppearance::Appearance CorvaneAppearance::current() { return Platform::SystemAppearance::current(); }

QColor CorvaneAppearance::color(Role role) { return color(role, current()); }

QColor CorvaneAppearance::color(Role role, Appearance appearance) {
    const auto index = static_cast<std::size_t>(role);
    return dynamicColor(appearance, darkValues[index], lightValues[index]);
}

QColor CorvaneAppearance::dynamicColor(Appearance appearance, quint32 dark, quint32 light) {
    const quint32 value = appearance == Appearance::dark ? dark : light;
    // Takes the bytes from the top down: 0x354BD1 gives red 53, green 75, blue 209.
    return QColor::fromRgb(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

void CorvaneAppearance::registerFonts() {
    FontRegistration &state = fontRegistration();
    std::lock_guard lock(state.mutex);
    if (state.done)
        return;
    // Set before loading, so a file that fails is not tried again. The lock is held to the end, so
    // a second thread returns only once the fonts are in.
    state.done = true;
    ++state.runs;
    const QList<QUrl> files = state.files ? *state.files : CorvaneTypography::appFontURLs();
    for (const QUrl &file : files) {
        const int id = QFontDatabase::addApplicationFont(file.toLocalFile());
        // A failed file gives -1 and is skipped; the font getters notice the gap through
        // hasFamily().
        if (id >= 0)
            state.ids.append(id);
    }
}

QFont CorvaneAppearance::displayFont(qreal pixelSize) {
    registerFonts();
    // Pixel sizes are whole numbers, so 13.5 becomes 14. A size below 0.5 would round to 0, which
    // QFont does not accept.
    const int px = qRound(pixelSize);
    // Asks for the family rather than a registered id, so a copy installed on the system serves as
    // well.
    if (hasFamily(displayFamily)) {
        QFont font(displayFamily);
        font.setPixelSize(px);
        return font;
    }
    QFont serif;
    serif.setFamilies({QStringLiteral("serif")});
    serif.setStyleHint(QFont::Serif);
    serif.setPixelSize(px);
    if (!QFontInfo(serif).family().isEmpty())
        return serif;
    QFont plain = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    plain.setPixelSize(px);
    return plain;
}

QFont CorvaneAppearance::monoFont(qreal pixelSize) {
    registerFonts();
    const int px = qRound(pixelSize);
    if (hasFamily(monoFamily)) {
        QFont font(monoFamily);
        font.setPixelSize(px);
        return font;
    }
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(px);
    // The desktop's fixed font can bring its own weight; this returns it to regular, like the
    // registered face.
    fixed.setWeight(QFont::Normal);
    return fixed;
}

QFont CorvaneAppearance::systemFont(qreal pixelSize, QFont::Weight weight) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    return font;
}

QFont CorvaneAppearance::systemMonospacedFont(qreal pixelSize) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(qRound(pixelSize));
    return font;
}

QColor CorvaneAppearance::controlBackground() {
    const QColor base = QGuiApplication::palette().color(QPalette::Base);
    const bool dark = isDark();
    // A base counts as dark below lightness 128: 0x272E42 has about 52, 0xFCFAF5 about 248. The
    // two can disagree when the palette does not follow the appearance, for example a white base
    // in dark.
    if ((base.lightness() < 128) == dark)
        return base;
    return dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(Qt::white);
}

void CorvaneAppearance::bindBackground(QWidget *widget, Role role) {
    const auto apply = [widget, role] {
        // Starts from the widget's present palette each time, so colours set for its other roles
        // survive.
        QPalette palette = widget->palette();
        palette.setColor(widget->backgroundRole(), color(role));
        widget->setPalette(palette);
    };
    // Without this, an ordinary child widget would not paint its background role at all.
    widget->setAutoFillBackground(true);
    apply();
    // The widget is the connection's context, so the connection ends with it and the captured
    // pointer is not used afterwards.
    connect(&shared(), &CorvaneAppearance::changed, widget, apply);
}

void CorvaneAppearance::repaintOnChange(QWidget *widget) {
    connect(&shared(), &CorvaneAppearance::changed, widget, [widget] { widget->update(); });
}

void CorvaneAppearance::resetFontsForTesting(const QList<QUrl> &fontFiles) {
    FontRegistration &state = fontRegistration();
    std::lock_guard lock(state.mutex);
    for (int id : std::as_const(state.ids))
        QFontDatabase::removeApplicationFont(id);
    state.ids.clear();
    // An empty list still counts as a test's choice: nothing is registered then, which lets the
    // fallback faces be exercised.
    state.files = fontFiles;
    state.done = false;
    state.runs = 0;
}

int CorvaneAppearance::fontRegistrationRuns() {
    FontRegistration &state = fontRegistration();
    std::lock_guard lock(state.mutex);
    return state.runs;
}

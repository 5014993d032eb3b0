/*
 * Turns a system image name into a tinted drawing. paint looks the name up in the table, takes the
 * icon's parsed SVG from a cache filled on first use, writes the colour into a fresh SVG document
 * and renders it. Names ending in ".fill" go through a separate layer, where the first shape is
 * filled and the others are erased from it. pixmap and the icon engine both end in the same paint;
 * the engine looks up its role's colour each time, so an icon holds no fixed colour.
 */
#include "appearance/SystemImage.h"

#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <mutex>
#include <utility>

namespace {

// Two names may share an icon: folder and folder.fill read the same file, and paint tells them
// apart by the ending of the system name.
struct Mapping {
    const char *systemName;
    const char *icon;
};

// The one table of system images: every name a view draws, and the icon that stands for it.
constexpr Mapping mappings[] = {
    {"arrow.clockwise", "rotate-cw"},
    {"arrow.left", "arrow-left"},
    {"arrow.up.right", "arrow-up-right"},
    {"arrowshape.turn.up.left.2", "reply-all"},
    {"checkmark.circle.fill", "circle-check"},
    {"chevron.left", "chevron-left"},
    {"chevron.right", "chevron-right"},
    {"doc.badge.arrow.up", "file-up"},
    {"doc.on.doc", "files"},
    {"doc.text", "file-text"},
    {"doc.text.magnifyingglass", "file-search"},
    {"exclamationmark.triangle", "triangle-alert"},
    {"folder", "folder"},
    {"folder.badge.plus", "folder-plus"},
    {"folder.fill", "folder"},
    {"info.circle", "info"},
    {"internaldrive", "hard-drive"},
    {"magnifyingglass", "search"},
    {"minus", "minus"},
    {"plus", "plus"},
    {"point.3.connected.trianglepath.dotted", "waypoints"},
    {"sidebar.left", "panel-left"},
    {"square.and.arrow.down", "download"},
    {"xmark", "x"},
    {"xmark.circle.fill", "circle-x"},
};

// An icon's SVG split into its root element's opening tag and its shape elements.
struct IconSource {
    // Kept whole, so the root's attributes apply to whichever shapes are later wrapped in it.
    QByteArray header;
    QList<QByteArray> shapes;
};

// Returns the parsed icon, or nothing when the file cannot be opened, has no root tag or holds no
// shapes. Failures are cached too, so a missing icon is looked for once. The lock covers both the
// cache and the loading.
std::optional<IconSource> loadIcon(const QString &iconName) {
    static std::mutex mutex;
    static QHash<QString, std::optional<IconSource>> cache;
    std::lock_guard lock(mutex);
    if (const auto found = cache.constFind(iconName); found != cache.constEnd())
        return *found;
    std::optional<IconSource> source;
    QFile file(SystemImage::resourcePath(iconName));
    if (file.open(QIODevice::ReadOnly)) {
        const QString text = QString::fromUtf8(file.readAll());
        static const QRegularExpression root(QStringLiteral("<svg\\b[^>]*>"));
        // Matches self-closing elements only; a shape written with a separate closing tag is not
        // picked up. Matches keep the order of the file, which the filled drawing relies on.
        static const QRegularExpression shape(
            QStringLiteral("<(?:path|circle|rect|line|polyline|polygon|ellipse)\\b[^>]*?/>"));
        const auto header = root.match(text);
        if (header.hasMatch()) {
            IconSource icon{header.captured().toUtf8(), {}};
            for (auto it = shape.globalMatch(text, header.capturedEnd()); it.hasNext();)
                icon.shapes.append(it.next().captured().toUtf8());
            // An icon without shapes counts as not loaded, so paint can take the first shape
            // without checking for an empty list.
            if (!icon.shapes.isEmpty())
                source = std::move(icon);
        }
    }
    cache.insert(iconName, source);
    return source;
}

// Builds a complete SVG from the icon's root tag and the given shapes, which may be a subset or
// altered copies of its own.
QByteArray document(const IconSource &icon, const QList<QByteArray> &shapes, const QColor &color) {
    QByteArray svg = icon.header;
    for (const QByteArray &s : shapes)
        svg += s;
    svg += "</svg>";
    // The replacement runs over the root tag and the shapes alike. The colour is written without
    // alpha, which paint applies as opacity instead.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    return svg;
}

void render(QPainter &painter, const QByteArray &svg, const QRectF &bounds) {
    QSvgRenderer renderer(svg);
    renderer.render(&painter, bounds);
}

} // namespace

QStringList SystemImage::names() {
    QStringList list;
    for (const Mapping &m : mappings)
        list.append(QString::fromLatin1(m.systemName));
    return list;
}

std::optional<QString> SystemImage::iconName(const QString &systemName) {
    for (const Mapping &m : mappings)
        if (systemName == QLatin1String(m.systemName))
            return QString::fromLatin1(m.icon);
    return std::nullopt;
}

QString SystemImage::resourcePath(const QString &iconName) {
    return QStringLiteral(":/corvane/system-images/%1.svg").arg(iconName);
}

bool SystemImage::paint(QPainter &painter, const QString &systemName, const QRectF &rect, const QColor &color) {
    const auto name = iconName(systemName);
    if (!name)
        return false;
    const auto icon = loadIcon(*name);
    if (!icon)
        return false;
    // The largest centred square that fits: a rectangle 40 × 24 at the origin gives a side of 24
    // starting at x = 20 - 12 = 8.
    const qreal side = std::min(rect.width(), rect.height());
    const QRectF bounds(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const QColor opaque = QColor::fromRgb(color.rgb());
    painter.save();
    // The colour's alpha multiplies the caller's opacity: half of a half paints at a quarter.
    painter.setOpacity(painter.opacity() * color.alphaF());
    painter.setRenderHint(QPainter::Antialiasing);
    if (!systemName.endsWith(QLatin1String(".fill"))) {
        render(painter, document(*icon, icon->shapes, opaque), bounds);
    } else {
        // The outer shape filled, the inner marks cut out of it, composed apart from what lies
        // below so the cut shows the background.
        const qreal scale = painter.device() ? painter.device()->devicePixelRatioF() : 1;
        // The layer is sized in device pixels: 16 × 16 at a ratio of 2 needs 32 × 32. At least one
        // pixel is kept, since a painter cannot begin on an empty image.
        QImage layer((bounds.size() * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(scale);
        layer.fill(Qt::transparent);
        {
            // This painter must end before the layer is drawn, which the enclosing block sees to.
            QPainter p(&layer);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF local(QPointF(0, 0), bounds.size());
            // The file's first shape is taken as the outer one, so an icon used with ".fill" must
            // list its outline first.
            QByteArray outer = icon->shapes.constFirst();
            // The fill goes in right after the element's name, turning "<circle cx=" into "<circle
            // fill= … cx=". Set on the element itself, it overrides a fill inherited from the
            // root, and document() then swaps in the colour.
            outer.replace(outer.indexOf(' '), 1, " fill=\"currentColor\" ");
            render(p, document(*icon, {outer}, opaque), local);
            // From here drawing erases: only the coverage of the inner marks counts, not their
            // colour.
            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            render(p, document(*icon, icon->shapes.mid(1), opaque), local);
        }
        painter.drawImage(bounds, layer);
    }
    painter.restore();
    return true;
}

// The size is in logical pixels, so 16 × 16 at a ratio of 2 holds 32 × 32 device pixels. paint's
// result is not passed on: an unknown name gives a fully transparent pixmap.
QPixmap SystemImage::pixmap(const QString &systemName, QSize size, const QColor &color, qreal devicePixelRatio) {
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(painter, systemName, QRectF(QPointF(0, 0), QSizeF(size)), color);
    return pixmap;
}

namespace {

// Paints a system image in the current colour of a role, looked up at each paint.
class SystemImageIconEngine final : public QIconEngine {
public:
    SystemImageIconEngine(QString systemName, CorvaneAppearance::Role role)
        : m_systemName(std::move(systemName)), m_role(role) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
        QColor color = CorvaneAppearance::color(m_role);
        // Sets the alpha outright instead of scaling it, so whatever alpha the role's colour had
        // is replaced.
        if (mode == QIcon::Disabled)
            color.setAlphaF(0.4f);
        SystemImage::paint(*painter, m_systemName, rect, color);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    QIconEngine *clone() const override { return new SystemImageIconEngine(m_systemName, m_role); }
    QString key() const override { return QStringLiteral("corvane-system-image"); }
    // Asks only the name table, without loading the icon's file.
    bool isNull() override { return !SystemImage::iconName(m_systemName); }

private:
    QString m_systemName;
    CorvaneAppearance::Role m_role;
};

} // namespace

QIcon SystemImage::icon(const QString &systemName, CorvaneAppearance::Role role) {
    // The QIcon takes ownership of the engine.
    return QIcon(new SystemImageIconEngine(systemName, role));
}

/*
 * Serves tinted SVG icons to QML through the "icon" image provider. requestImage splits the id
 * into a name and an optional colour query. render checks the colour and fetches SVG text only for
 * names in the sorted embedded list. It then replaces each currentColor with the colour and paints
 * the icon into a transparent image of the clamped size.
 */
#include "app/ui/icon_provider.h"
#include "app/ui/ui_setup.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QUrlQuery>
#include <algorithm>

namespace vl::ui {

namespace {

const QString kIconDir = QStringLiteral(":/velinora/ui/icons");
const QString kDefaultColor = QStringLiteral("#1C1939");  // Theme.ink
constexpr int kDefaultSize = 24;
constexpr int kMaxSize = 512;

bool validColor(const QString& color) {
    static const QRegularExpression pattern(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    return pattern.match(color).hasMatch();
}

bool knownName(const QString& name) {
    const QStringList& names = IconImageProvider::iconNames();
    // binary_search relies on iconNames being sorted, which happens once when the list is built.
    return std::binary_search(names.begin(), names.end(), name);
}

} // namespace

IconImageProvider::IconImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

const QStringList& IconImageProvider::iconNames() {
    static const QStringList names = [] {
        QStringList list;
        const QStringList files = QDir(kIconDir).entryList({QStringLiteral("*.svg")}, QDir::Files);
        // chopped(4) strips the ".svg" suffix that the filter matched.
        for (const QString& file : files) list.append(file.chopped(4));
        list.sort();
        return list;
    }();
    return names;
}

QByteArray IconImageProvider::iconSource(const QString& name) {
    // Only names from the embedded list ever reach a file lookup, so no path can leave the icon folder.
    if (!knownName(name)) return {};
    QFile file(kIconDir + u'/' + name + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

QImage IconImageProvider::render(const QString& name, const QString& color, QSize size) {
    // Checking the colour before substitution ensures that only #RRGGBB text is inserted into the
    // SVG.
    if (!validColor(color)) return {};
    QByteArray svg = iconSource(name);
    if (svg.isEmpty()) return {};
    svg.replace("currentColor", color.toLatin1());

    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return {};
    // A missing dimension takes the other one, and both missing gives 24 × 24. For example,
    // QSize(0, 32) becomes 32 × 32, and QSize(100000, 100000) is cut to 512 × 512.
    if (size.width() <= 0 && size.height() <= 0) size = QSize(kDefaultSize, kDefaultSize);
    if (size.width() <= 0) size.setWidth(size.height());
    if (size.height() <= 0) size.setHeight(size.width());
    size = size.boundedTo(QSize(kMaxSize, kMaxSize));

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

QImage IconImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const qsizetype mark = id.indexOf(u'?');
    const QString name = mark < 0 ? id : id.left(mark);
    QString color = kDefaultColor;
    if (mark >= 0) {
        // FullyDecoded turns %23 into '#'; a literal '#' in the id also arrives as '#' and passes
        // validColor.
        const QUrlQuery query(id.mid(mark + 1));
        if (query.hasQueryItem(QStringLiteral("color")))
            color = query.queryItemValue(QStringLiteral("color"), QUrl::FullyDecoded);
    }
    QImage image = render(name, color, requestedSize);
    // A null image has an empty size, so the caller sees that the request failed.
    if (size) *size = image.size();
    return image;
}

void installImageProviders(QQmlEngine& engine) {
    engine.addImageProvider(QStringLiteral("icon"), new IconImageProvider);
}

} // namespace vl::ui

#pragma once
// Outline icons embedded at build time, tinted on request: image://icon/<name>?color=%23RRGGBB.
#include <QImage>
#include <QQuickImageProvider>
#include <QSize>
#include <QString>
#include <QStringList>

namespace vl::ui {

class IconImageProvider final : public QQuickImageProvider {
public:
    IconImageProvider();

    // `id` is "<name>" or "<name>?color=%23RRGGBB" (a missing colour means ink). An unknown name or
    // a malformed colour gives a null image.
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // Renders one embedded icon at `size` (24 × 24 when invalid); null for bad input.
    static QImage render(const QString& name, const QString& color, QSize size);

    // Names of the embedded icons, sorted.
    static const QStringList& iconNames();
    // The embedded SVG text of `name`, empty when there is no such icon.
    static QByteArray iconSource(const QString& name);
};

} // namespace vl::ui

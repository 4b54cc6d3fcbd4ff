// Build-time tool: renders the application icon's SVG into square PNG files.
//   velinora-icon-render <in.svg> <out-dir> <size>...  → <out-dir>/velinora-<size>.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
    // Selects the offscreen platform before QGuiApplication is constructed, since the constructor
    // reads it; the tool then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: velinora-icon-render <in.svg> <out-dir> <size>...\n");
        return 2;
    }
    // One renderer loads the file once and draws every requested size.
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "velinora-icon-render: %s is not a usable SVG\n", qPrintable(args[1]));
        return 1;
    }
    QDir().mkpath(args[2]);
    for (qsizetype i = 3; i < args.size(); ++i) {
        bool ok = false;
        const int size = args[i].toInt(&ok);
        // Sizes are checked one at a time, so with "48 abc" the file velinora-48.png is written
        // before the run fails with exit code 2.
        if (!ok || size <= 0 || size > 1024) {
            std::fprintf(stderr, "velinora-icon-render: bad size %s\n", qPrintable(args[i]));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialized pixels, so it is cleared before painting.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // With no target rectangle, render() scales the SVG to the whole image.
        svg.render(&painter);
        painter.end();
        const QString out = QStringLiteral("%1/velinora-%2.png").arg(args[2]).arg(size);
        if (!image.save(out, "PNG")) {
            std::fprintf(stderr, "velinora-icon-render: cannot write %s\n", qPrintable(out));
            return 1;
        }
    }
    return 0;
}

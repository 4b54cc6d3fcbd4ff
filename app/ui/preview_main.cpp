// velinora-ui-preview: renders a QML file (or the kit's gallery) that imports Velinora.Ui into a PNG,
// for reviewing the look without starting the client.
//   velinora-ui-preview [--reduced-motion] [--size WxH] <out.png> [file.qml]
#include "app/ui/ui_settings.h"
#include "app/ui/ui_setup.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>

// Links the statically built Velinora.Ui QML module, so the import in the loaded QML resolves.
Q_IMPORT_QML_PLUGIN(Velinora_UiPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QSize size(1366, 820);
    // removeAll drops every occurrence of the flag, so it cannot be mistaken for the output path.
    if (args.removeAll(QStringLiteral("--reduced-motion")) > 0) vl::ui::UiSettings::instance().setReducedMotion(true);
    const qsizetype sizeAt = args.indexOf(QStringLiteral("--size"));
    if (sizeAt >= 0 && sizeAt + 1 < args.size()) {
        const QStringList parts = args.at(sizeAt + 1).split(u'x');
        // A value without exactly one 'x' keeps the 1366 × 820 default, but the flag and its value
        // are still removed; "800x600" gives 800 × 600.
        if (parts.size() == 2) size = QSize(parts[0].toInt(), parts[1].toInt());
        args.remove(sizeAt, 2);
    }
    // Exit codes: 2 for bad usage, 1 for a QML or save error, 0 once the PNG is written.
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: velinora-ui-preview [--reduced-motion] [--size WxH] <out.png> [file.qml]\n");
        return 2;
    }

    vl::ui::loadFonts();
    QQuickView view;
    vl::ui::installImageProviders(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(size);
    QQmlComponent component(view.engine());
    if (args.size() > 1) {
        component.loadUrl(QUrl::fromLocalFile(args.at(1)));
    } else {
        // Without a QML file, the gallery is loaded from inline source; the URL only gives the
        // component a base location.
        component.setData("import Velinora.Ui\nGalleryScreen {}\n", QUrl::fromLocalFile(QStringLiteral("/preview/gallery.qml")));
    }
    if (!component.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    view.setContent(QUrl(), &component, component.create());
    view.show();
    QCoreApplication::processEvents();
    // args.at(0) is the output path left after the flags were removed; QImage::save picks the
    // format from its suffix.
    if (!view.grabWindow().save(args.at(0))) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(args.at(0)));
        return 1;
    }
    return 0;
}

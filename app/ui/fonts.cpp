/*
 * Registers the three embedded Inter font files once per process and keeps the first family name
 * any of them reports. The family is stored in UiSettings on every call. A file that fails to
 * register is logged and skipped.
 */
#include "app/ui/ui_setup.h"
#include "app/ui/ui_settings.h"

#include <QFontDatabase>
#include <QStringList>

namespace vl::ui {

QString loadFonts() {
    static const QString family = [] {
        QString loaded;
        const QStringList files = {
            QStringLiteral(":/velinora/ui/fonts/Inter-Regular.otf"),
            QStringLiteral(":/velinora/ui/fonts/Inter-SemiBold.otf"),
            QStringLiteral(":/velinora/ui/fonts/Inter-Bold.otf"),
        };
        for (const QString& file : files) {
            const int id = QFontDatabase::addApplicationFont(file);
            if (id < 0) {
                qWarning("[ui] could not register the embedded font %s", qPrintable(file));
                continue;
            }
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            // Only the first family found is kept; the result is empty when every file fails.
            if (loaded.isEmpty() && !families.isEmpty()) loaded = families.constFirst();
        }
        return loaded;
    }();
    UiSettings::instance().setFontFamily(family);
    return family;
}

} // namespace vl::ui

/*
 * Composes window titles from the page language and a screen's own title.
 */
#include "app/frame/window_title.h"

namespace vl::frame {

QString startTitle() { return QStringLiteral("Velinora — Lớp học"); }

QString baseTitle(const QString& language) {
    // The prefix test ignores case, so "EN" and "en-US" both pick the English base, while "", "fr"
    // and "vi" get the default base.
    return language.startsWith(QLatin1String("en"), Qt::CaseInsensitive) ? QStringLiteral("Classroom — Velinora")
                                                                         : QStringLiteral("Lớp học — Velinora");
}

QString windowTitle(const QString& language, const QString& screenTitle) {
    const QString base = baseTitle(language);
    if (screenTitle.isEmpty()) return base;
    return screenTitle + QStringLiteral(" — ") + base;
}

} // namespace vl::frame

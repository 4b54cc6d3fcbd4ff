#pragma once
// What a window needs from the UI kit before it loads QML: the embedded fonts and the image providers.
#include <QString>

class QQmlEngine;

namespace vl::ui {

// Registers the embedded Inter faces (400, 600, 700) with QFontDatabase once per process and
// tells UiSettings the family. Returns the family name, or an empty string if none could be loaded.
QString loadFonts();

// Installs the "icon" image provider (image://icon/<name>?color=%23RRGGBB) on `engine`.
void installImageProviders(QQmlEngine& engine);

} // namespace vl::ui

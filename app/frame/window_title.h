#pragma once
// The window title: a screen's own title, an em dash and the base title in the page language.
#include <QString>

namespace vl::frame {

// The title before the frame has started.
QString startTitle();

// "Classroom — Velinora" when `language` starts with "en", else "Lớp học — Velinora".
QString baseTitle(const QString& language);

// The base title, or "<screenTitle> — <base title>" when the screen names itself.
QString windowTitle(const QString& language, const QString& screenTitle);

} // namespace vl::frame

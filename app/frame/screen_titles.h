#pragma once
// The title a screen gives the window when its model does not name itself: the text
// "screen.<name>" of the application table ("Lớp của tôi" for My Day), or none for the screens
// that have no title of their own (the boot and error screens).
#include "text/text_table.h"

#include <QString>

namespace vl::frame {

QString screenTitle(const TextTable& texts, const QString& screenName);

} // namespace vl::frame

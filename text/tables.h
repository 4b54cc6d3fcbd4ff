#pragma once
// The text tables compiled into the client.
//
// The application frame's screens use one Vietnamese table. The room, review and records screens
// use the room tables, one per class language, with the same keys; a class's language follows its
// subject, not the application. Each table is loaded once, on first use, and shared.
#include "text/text_table.h"

#include <QString>

namespace vl {

enum class Language { VI, EN };

// The subject's `language` value: "EN" is English, anything else (including nothing) Vietnamese.
Language languageFromSubject(const QString& language);
// The language tag for the room's language property: "vi" or "en".
QString languageTag(Language language);

const TextTable& appTable();
const TextTable& roomTable(Language language);

} // namespace vl

/*
 * Maps a subject's language value to a Language and loads the text tables from the embedded Qt
 * resources under :/vl/text/. Each table is held in a function-local static, so it is read on the
 * first call and shared afterwards.
 */
#include "text/tables.h"

#include <QDebug>
#include <QFile>

namespace vl {
namespace {

// A table that cannot be read is a build fault; the client still runs and shows keys.
TextTable loadTable(const QString& name) {
    const QString path = QStringLiteral(":/vl/text/%1.json").arg(name);
    QFile file(path);
    // Both failure paths return an empty table that keeps its name, so every lookup returns the
    // key itself and is logged under that name.
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical().noquote() << QStringLiteral("[text] cannot open %1").arg(path);
        return TextTable({}, name);
    }
    QString error;
    if (auto table = TextTable::fromJson(file.readAll(), name, &error))
        return std::move(*table);
    qCritical().noquote() << QStringLiteral("[text] %1: %2").arg(path, error);
    return TextTable({}, name);
}

} // namespace

Language languageFromSubject(const QString& language) {
    // The match is exact and case-sensitive, so "en" or "FR" gives Vietnamese.
    return language == u"EN" ? Language::EN : Language::VI;
}

QString languageTag(Language language) {
    return language == Language::EN ? QStringLiteral("en") : QStringLiteral("vi");
}

const TextTable& appTable() {
    static const TextTable table = loadTable(QStringLiteral("app_vi"));
    return table;
}

const TextTable& roomTable(Language language) {
    // Both room tables are loaded on the first call, whichever language is asked for.
    static const TextTable vi = loadTable(QStringLiteral("room_vi"));
    static const TextTable en = loadTable(QStringLiteral("room_en"));
    return language == Language::EN ? en : vi;
}

} // namespace vl

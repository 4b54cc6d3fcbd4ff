/*
 * Keeps the school memory in an INI file that each operation opens afresh through QSettings. No
 * state lives between calls, and a new SchoolMemory on the same path sees earlier writes. Every
 * read and write checks the settings status first and gives up quietly when it is not NoError. The
 * recent-schools and signed-out values pass through their own text formats, and the clock stamps
 * and ages the signed-out note.
 */
#include "app/bridge/school_memory.h"

#include "app/bridge/signed_out_note.h"

#include <QSettings>

namespace vl::bridge {

SchoolMemory::SchoolMemory(QString settingsPath, const Clock& clock)
    : path_(std::move(settingsPath)), clock_(clock) {}

QString SchoolMemory::read(const char* key) const {
    QSettings settings(path_, QSettings::IniFormat);
    // An unusable file yields an empty string, the same as a missing key.
    if (settings.status() != QSettings::NoError) return {};
    return settings.value(QLatin1String(key)).toString();
}

void SchoolMemory::write(const QString& key, const QString& value) {
    QSettings settings(path_, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) return;
    settings.setValue(key, value);
    settings.sync();  // a failed write is ignored
}

void SchoolMemory::remove(const char* key) {
    QSettings settings(path_, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) return;
    settings.remove(QLatin1String(key));
    settings.sync();
}

std::optional<QString> SchoolMemory::value(const QString& key) const {
    QSettings settings(path_, QSettings::IniFormat);
    // contains separates an absent key, which gives no value, from one stored as empty text, which
    // gives an empty string.
    if (settings.status() != QSettings::NoError || !settings.contains(key)) return std::nullopt;
    return settings.value(key).toString();
}

void SchoolMemory::setValue(const QString& key, const QString& value) { write(key, value); }

QString SchoolMemory::rememberedSchoolCode() const { return read(kSchoolCodeKey); }

void SchoolMemory::rememberSchoolCode(const QString& code) { write(kSchoolCodeKey, code); }

QList<RecentSchool> SchoolMemory::recentSchools() const { return parseRecentSchools(read(kRecentSchoolsKey)); }

void SchoolMemory::rememberRecentSchool(const QString& code, const QString& name, const QString& logoUrl) {
    if (code.isEmpty() || name.isEmpty()) return;
    // An empty but non-null logoUrl becomes a null QString, so the JSON writer stores null.
    const RecentSchool school{code, name, logoUrl.isEmpty() ? QString() : logoUrl};
    // The current list is parsed, the school merged in front, and the whole array written back. An
    // unreadable stored list counts as empty and is overwritten.
    write(kRecentSchoolsKey, recentSchoolsJson(withRecentSchool(recentSchools(), school)));
}

void SchoolMemory::rememberSignedOut(const QString& reason) {
    // Empty and null reasons both remove the key rather than storing an empty note.
    if (reason.isEmpty()) return remove(kSignedOutKey);
    write(kSignedOutKey, signedOutNoteText(reason, clock_.wallMs()));
}

std::optional<QString> SchoolMemory::rememberedSignedOut() {
    const QString text = read(kSignedOutKey);
    if (text.isEmpty()) return std::nullopt;
    const SignedOutNoteRead note = readSignedOutNote(text, clock_.wallMs());
    // A note marked for discarding is removed from the file, so it is not read again.
    if (note.discard) remove(kSignedOutKey);
    return note.reason;
}

} // namespace vl::bridge

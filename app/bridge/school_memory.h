#pragma once
// What the client remembers about schools between runs, in an INI settings file: the school code,
// the recent schools and the signed-out note. Storage problems never block sign-in: reads then
// give empty values and writes are skipped.
#include "app/bridge/recent_schools.h"
#include "common/clock.h"

#include <QString>
#include <optional>

namespace vl::bridge {

inline constexpr char kSchoolCodeKey[] = "velinora.edu.schoolCode";
inline constexpr char kRecentSchoolsKey[] = "velinora.edu.recentSchools";
inline constexpr char kSignedOutKey[] = "velinora.edu.signedOut";

class SchoolMemory {
public:
    // `settingsPath` is the INI file (the application's config location in the client).
    SchoolMemory(QString settingsPath, const Clock& clock);

    // The remembered code, or empty when none or when the settings cannot be read.
    QString rememberedSchoolCode() const;
    void rememberSchoolCode(const QString& code);

    QList<RecentSchool> recentSchools() const;
    // Nothing when code or name is empty; otherwise the school goes first (an empty logoUrl is
    // stored as null), an older entry with the same code is dropped and three at most are kept.
    void rememberRecentSchool(const QString& code, const QString& name, const QString& logoUrl);

    // A non-empty reason stores the note with the current time; an empty or null one deletes it.
    void rememberSignedOut(const QString& reason);
    // The reason of a fresh note; a malformed or expired note is deleted and gives no value.
    std::optional<QString> rememberedSignedOut();

    // Other small values the screens keep on this computer (the coming-days block's open state…),
    // in the same settings file. No value when absent or when the settings cannot be read.
    std::optional<QString> value(const QString& key) const;
    void setValue(const QString& key, const QString& value);

    const QString& settingsPath() const { return path_; }

private:
    QString read(const char* key) const;
    void write(const QString& key, const QString& value);
    void remove(const char* key);

    QString path_;
    const Clock& clock_;
};

} // namespace vl::bridge

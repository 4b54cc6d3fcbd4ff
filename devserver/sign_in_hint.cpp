/*
 * Builds the start-up text for the demo school from its seed-info JSON. It has a line naming the
 * school's code and name, at most one ready-made sign-in line and a closing pointer to the full
 * account list.
 */
#include "devserver/sign_in_hint.h"

#include <QJsonArray>

namespace vl::devserver {

QString demoSignInHint(const QJsonObject& seedInfo) {
    const QJsonObject school = seedInfo.value("school").toObject();
    QString out = QStringLiteral("velinora-devserver: demo school \"%1\" (%2) loaded\n")
                      .arg(school.value("code").toString(), school.value("name").toString());
    // Only a teacher whose "shows" is OK gets a sign-in line, and the loop stops at the first one.
    // With none, only the school line and the pointer line are printed.
    for (const QJsonValue& value : seedInfo.value("accounts").toArray()) {
        const QJsonObject account = value.toObject();
        if (account.value("kind").toString() != u"TEACHER" || account.value("shows").toString() != u"OK") continue;
        out += QStringLiteral("  sign in with school code \"%1\", user name \"%2\", password \"%3\" (%4)\n")
                   .arg(school.value("code").toString(), account.value("username").toString(),
                        account.value("password").toString(), account.value("fullName").toString());
        break;
    }
    out += QStringLiteral("  every demo account and what it shows: velinora-devserver --seed-info\n");
    return out;
}

} // namespace vl::devserver

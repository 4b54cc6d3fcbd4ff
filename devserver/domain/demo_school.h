#pragma once
// The demo school the local server starts with: read from seed/demo.json (built into the
// program). Lessons are placed from the server's clock at start-up: some every day around that
// hour, so that a demo at any hour shows classes that are running, coming and over; others at
// fixed school times (on the start-up day some of those sit around the hour too); one-off
// channel sessions, lesson plans and preparation boards a number of days after the start-up day;
// and what happened in some lessons held before the start-up (who came when, the stars given).
#include "common/clock.h"
#include "common/random.h"
#include "devserver/domain/school_store.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <functional>

namespace vl::dev {

class DemoSchool {
public:
    // Reads a file named in the seed (the logo), relative to the seed; empty when missing.
    using AssetReader = std::function<QByteArray(const QString& name)>;

    // Loads the seed text into `store`. Passwords are hashed; machines listed under an account
    // are registered with sessions nobody holds. Returns an error text, or empty when loaded.
    static QString load(SchoolStore& store, const QByteArray& seedJson, const AssetReader& readAsset,
                        const Clock& clock, Random& random);
    static QString loadBuiltIn(SchoolStore& store, const Clock& clock, Random& random);

    static QByteArray builtInSeed();
    static QByteArray builtInAsset(const QString& name);

    // The accounts worth trying, for `--seed-info`:
    // { school { code, name }, accounts [ { username, password, fullName, kind, role, shows, note } ],
    //   joinLinks [ { token, account, subject, daysFromStart, shows, note } ] }.
    static QJsonObject seedInfoJson();
    static QJsonObject seedInfoJson(const QByteArray& seedJson);
};

} // namespace vl::dev

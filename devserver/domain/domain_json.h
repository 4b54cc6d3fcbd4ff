#pragma once
// The school's answers as JSON objects whose keys are the GraphQL field names.
#include "devserver/domain/login_result.h"
#include "devserver/domain/school_records.h"

#include <QJsonObject>
#include <QJsonValue>

namespace vl::dev {

// ISO-8601 in UTC with milliseconds ("2026-09-28T01:20:00.000Z").
QString isoTime(qint64 utcMs);

QJsonObject toJson(const Viewer& viewer);                // ViewerFields
QJsonObject toJson(const LoginResult& result);           // ClassroomLoginResult
QJsonObject toJson(const DeviceEntry& device);
QJsonObject schoolJson(const School& school);            // { code, name, logoUrl }
// A GraphQL error object: message and extensions { code, reason?, revokedReason? }.
QJsonObject errorJson(const Refusal& refusal);

} // namespace vl::dev

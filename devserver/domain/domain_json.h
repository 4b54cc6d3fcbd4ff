#pragma once
// The school's answers as JSON objects whose keys are the GraphQL field names.
#include "devserver/domain/login_result.h"
#include "devserver/domain/school_records.h"

#include <QJsonObject>
#include <QJsonValue>
#include <optional>

namespace vl::dev {

// ISO-8601 in UTC with milliseconds ("2026-09-28T01:20:00.000Z").
QString isoTime(qint64 utcMs);

// A value, or JSON null when there is none.
QJsonValue orNull(const std::optional<QString>& text);
QJsonValue orNull(const std::optional<int>& value);
QJsonValue orNull(const std::optional<bool>& value);
// An instant as isoTime(), or null.
QJsonValue timeOrNull(const std::optional<qint64>& ms);

QJsonObject toJson(const Viewer& viewer);                // ViewerFields
QJsonObject toJson(const LoginResult& result);           // ClassroomLoginResult
QJsonObject toJson(const DeviceEntry& device);
QJsonObject schoolJson(const School& school);            // { code, name, logoUrl }
// A GraphQL error object: message and extensions { code, reason?, revokedReason? }.
QJsonObject errorJson(const Refusal& refusal);

} // namespace vl::dev

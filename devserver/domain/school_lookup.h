#pragma once
// Finding a school by the code typed on the sign-in screen or by the host a page was served from.
#include "common/school_code.h"
#include "devserver/domain/school_store.h"

#include <QString>

namespace vl::dev {

using vl::isValidSchoolCode;
using vl::normalizeSchoolCode;

// The school with that code (normalised first), or nullptr.
const School* schoolByCode(const SchoolStore& store, const QString& code);

// The school whose code is the first label of `host` ("demo.velinora.vn:443" → "demo"), or nullptr.
const School* schoolByHost(const SchoolStore& store, const QString& host);

} // namespace vl::dev

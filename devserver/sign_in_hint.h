#pragma once
// What velinora-devserver --demo prints at start so that a person can sign in right away.
#include <QJsonObject>
#include <QString>

namespace vl::devserver {

// From the demo school's seed info (DemoSchool::seedInfoJson): the school code, the first teacher
// account that signs in straight away, and where to find the others. Lines end with "\n".
QString demoSignInHint(const QJsonObject& seedInfo);

} // namespace vl::devserver

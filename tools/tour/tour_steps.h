#pragma once
// The tour: which screens to visit and what to capture on each.
#include <QString>
#include <QStringList>

namespace vl::automation { class Client; }

namespace vl::tour {

// Runs every step; returns the screenshots written, or fills `error` and stops at the first failure.
QStringList runTour(automation::Client& client, const QString& outDir, QString* error);

} // namespace vl::tour

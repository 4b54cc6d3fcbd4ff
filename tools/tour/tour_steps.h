#pragma once
// The tour: which screens to visit, in which situation of the demo school, and what to capture.
#include <QString>
#include <QStringList>

namespace vl::testing { class DevServerProcess; }

namespace vl::tour {

// Runs every scenario (or those named in `only`) against `server` with the client at `clientPath`;
// returns the screenshots written, or fills `error` and stops at the first failure.
QStringList runTour(testing::DevServerProcess& server, const QString& clientPath, const QString& outDir,
                    QString* error, const QStringList& only = {});

} // namespace vl::tour

#pragma once
// Local-origin mode: whether the embedded web assets come from the local asset server
// (http://localhost:<port>) or from the shell's own origin (<own scheme>://localhost).
#include <QString>
#include <QUrl>

namespace vl::shell {

struct LocalOrigin {
    bool on = false;
    quint16 port = 0; // the local asset port (meaningful while `on`)
};

// The window's content address: http://localhost:<port>/ in local-origin mode, else
// <ownScheme>://localhost/<page>.
QUrl windowContentUrl(const LocalOrigin& mode, const QString& ownScheme, const QString& page);

// The process-wide mode, set once at start-up before the window is built.
LocalOrigin processLocalOrigin();
void setProcessLocalOrigin(const LocalOrigin& mode);

} // namespace vl::shell

#pragma once
// The screens a window can show, by the router's screen name: each feature registers its routes'
// screens with the QML file that draws them and a factory of the view-model behind it. The window
// session looks the current route up here; it never knows a feature by name.
#include "app/frame/frame_services.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <vector>

class QObject;

namespace vl::frame {

// What a screen's view-model is built from.
struct ScreenRequest {
    const FrameServices& services;
    QString address;      // path and query, as navigated
    QVariantMap params;   // the route's path parameters
    QVariantMap search;   // the route's search parameters
    QVariantMap state;    // the navigation state given with the address
};

// Builds the view-model of a screen, owned by `parent`. It may throw: the window shows the route
// crash screen instead.
using ScreenModelFactory = std::function<QObject*(const ScreenRequest& request, QObject* parent)>;

struct ScreenEntry {
    QString name;                // the router's screen name ("myDay", "signIn" …)
    QUrl component;              // the QML file; its root takes `frame`, and `model` when there is one
    ScreenModelFactory model{};  // empty: the screen has no view-model of its own
};

class ScreenRegistry {
public:
    // Throws std::logic_error when the name is taken or the entry has no name or component.
    void add(ScreenEntry entry);
    // The entry of a screen name, or null.
    const ScreenEntry* find(const QString& name) const;
    QStringList names() const;

private:
    std::vector<ScreenEntry> entries_;
};

} // namespace vl::frame

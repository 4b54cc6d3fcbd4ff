/*
 * Keeps registered screens in insertion order and looks them up by name with a linear scan.
 */
#include "app/frame/screen_registry.h"

#include <stdexcept>

namespace vl::frame {

// A registration with an empty name or an invalid component throws std::logic_error, and so does a
// second registration of a name that is already present. names() keeps registration order.
void ScreenRegistry::add(ScreenEntry entry) {
    if (entry.name.isEmpty() || !entry.component.isValid())
        throw std::logic_error("a screen needs a name and a component");
    if (find(entry.name))
        throw std::logic_error("the screen \"" + entry.name.toStdString() + "\" is registered twice");
    entries_.push_back(std::move(entry));
}

const ScreenEntry* ScreenRegistry::find(const QString& name) const {
    for (const ScreenEntry& entry : entries_)
        if (entry.name == name) return &entry;
    return nullptr;
}

QStringList ScreenRegistry::names() const {
    QStringList out;
    for (const ScreenEntry& entry : entries_) out.append(entry.name);
    return out;
}

} // namespace vl::frame

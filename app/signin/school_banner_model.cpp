/*
 * Holds the banner's texts for QML: the greeting and date are computed once in the constructor
 * from the clock's wall time, while the school's name and logo are replaced through setSchool or
 * by following an AppStore. Both setters emit changed only when a value really differs.
 */
#include "app/signin/school_banner_model.h"

#include "app/frame/app_store.h"
#include "app/signin/school_banner.h"
#include "common/clock.h"
#include "text/text_table.h"

#include <QDateTime>

namespace vl::signin {

SchoolBannerModel::SchoolBannerModel(const TextTable* texts, const Clock& clock, QObject* parent)
    : QObject(parent) {
    // Wall time is read once here, so later clock changes never update the greeting or the date.
    const QDateTime opened = QDateTime::fromMSecsSinceEpoch(clock.wallMs());
    greeting_ = texts ? texts->t(bannerGreetingKey(opened.time().hour())) : QString();
    today_ = bannerDate(opened.date());
}

void SchoolBannerModel::setSchool(const QString& name, const QString& logo) {
    // Returning early on equal values stops repeated store signals from emitting changed again.
    if (name == name_ && logo == logo_) return;
    name_ = name;
    logo_ = logo;
    emit changed();
}

void SchoolBannerModel::setFallbackTitle(const QString& title) {
    if (title == fallbackTitle_) return;
    fallbackTitle_ = title;
    emit changed();
}

void SchoolBannerModel::followStore(const frame::AppStore* store) {
    if (!store) return;
    // Reading both fields together lets either store signal refresh the pair; the first call shows
    // the store's current school before any signal arrives.
    auto read = [this, store] { setSchool(store->schoolName(), store->schoolLogo().value_or(QString())); };
    read();
    connect(store, &frame::AppStore::schoolNameChanged, this, read);
    connect(store, &frame::AppStore::schoolLogoChanged, this, read);
}

} // namespace vl::signin

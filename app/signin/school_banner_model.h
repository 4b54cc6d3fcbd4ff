#pragma once
// The school banner on the left of the sign-in screens: the school's name and logo, the title
// that stands in for the name while the school is not known, and the greeting and date, taken
// once from the clock when the screen opens.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vl {
class Clock;
class TextTable;
namespace frame { class AppStore; }
}

namespace vl::signin {

class SchoolBannerModel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SchoolBannerModel)
    QML_UNCREATABLE("Made by the screen's model.")
    Q_PROPERTY(QString schoolName READ schoolName NOTIFY changed)
    // Empty while the name is: the logo only shows together with its own name.
    Q_PROPERTY(QString schoolLogo READ schoolLogo NOTIFY changed)
    // The school's name, or the screen's fallback title while the school is not known.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString greeting READ greeting CONSTANT)
    Q_PROPERTY(QString today READ today CONSTANT)
public:
    // `texts` null: no greeting. The greeting and the date are those of `clock` when it opens.
    SchoolBannerModel(const TextTable* texts, const Clock& clock, QObject* parent = nullptr);

    QString schoolName() const { return name_; }
    QString schoolLogo() const { return name_.isEmpty() ? QString() : logo_; }
    QString title() const { return name_.isEmpty() ? fallbackTitle_ : name_; }
    QString greeting() const { return greeting_; }
    QString today() const { return today_; }

    void setSchool(const QString& name, const QString& logo);
    void setFallbackTitle(const QString& title);
    // Shows the store's school from now on, and whenever the store names another one.
    void followStore(const frame::AppStore* store);

signals:
    void changed();

private:
    QString name_;
    QString logo_;
    QString fallbackTitle_;
    QString greeting_;
    QString today_;
};

} // namespace vl::signin

/*
 * Fills a DayText from the application text table, copying the string parameters into the variant
 * map that t() takes.
 */
#include "day/my_day_texts.h"

#include "text/tables.h"

#include <QVariantMap>

namespace vl::day {

QString dayText(const DayText& text, const QHash<QString, QString>& params) {
    QVariantMap values;
    for (auto it = params.begin(); it != params.end(); ++it) values.insert(it.key(), it.value());
    return appTable().t(QString::fromLatin1(text.key), values);
}

} // namespace vl::day

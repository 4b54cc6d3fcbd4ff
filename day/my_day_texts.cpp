#include "day/my_day_texts.h"

#include "text/interpolate.h"

namespace vl::day {

QString dayText(const DayText& text, const QHash<QString, QString>& params) {
    const QString templ = text.vi.toString();
    return params.isEmpty() ? templ : interpolate(templ, params);
}

} // namespace vl::day

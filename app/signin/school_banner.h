#pragma once
// The school banner's greeting and date, taken from the computer's local time when the screen opens.
#include <QDate>
#include <QString>

namespace vl::signin {

// Text key of the greeting for a local hour: 5–10 morning, 11–12 noon, 13–17 afternoon, else evening.
QString bannerGreetingKey(int hour);

// "Thứ Hai, 23 tháng 11"; "Chủ nhật, …" on Sundays (only the first letter upper-case).
QString bannerDate(const QDate& date);

} // namespace vl::signin

#pragma once
// Strings between the wire messages (std::string, UTF-8) and the model (QString).
#include <QString>
#include <string>

namespace vl::board {

inline QString qstr(const std::string& s)
{
    return QString::fromStdString(s);
}

inline std::string sstr(const QString& s)
{
    return s.toStdString();
}

} // namespace vl::board

#pragma once
// Readable GoogleTest output for Qt text: failures show "Trần An" instead of raw bytes.
#include <QByteArray>
#include <QString>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* os) { *os << "0x" << bytes.toHex().toStdString(); }

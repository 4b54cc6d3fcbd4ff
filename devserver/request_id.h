#pragma once
// Request ids: a valid id sent by the client is kept and echoed, so one id finds the whole log
// chain; any other request gets a fresh one.
#include <QByteArray>
#include <QByteArrayView>
#include <functional>

namespace vl::devserver {

// 8 to 128 characters, each an ASCII letter, a digit or one of "._:-".
bool isValidRequestId(QByteArrayView id);

// A random UUID, without braces.
QByteArray newRequestId();

// `incoming` when it is valid, else `fresh()`.
QByteArray requestIdFor(const QByteArray& incoming, const std::function<QByteArray()>& fresh = newRequestId);

} // namespace vl::devserver

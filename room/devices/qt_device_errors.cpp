/*
 * Translates Qt Multimedia camera and audio errors into platform error names. Whether the device
 * is still listed is checked first, so a vanished device reads as NotFoundError whatever else the
 * error says.
 */
#include "room/devices/qt_device_errors.h"

namespace vl::room {
namespace {

// A case-insensitive substring match on Qt's message; any one of the three phrases is enough.
bool soundsRefused(const QString& message) {
    return message.contains(QLatin1String("permission"), Qt::CaseInsensitive) ||
           message.contains(QLatin1String("denied"), Qt::CaseInsensitive) ||
           message.contains(QLatin1String("not authorized"), Qt::CaseInsensitive);
}

} // namespace

std::optional<QString> cameraErrorName(QCamera::Error error, const QString& message, bool stillListed) {
    if (error == QCamera::NoError) return std::nullopt;
    // Listing is tested before the message, so a refusal text from an unlisted camera still gives
    // NotFoundError.
    if (!stillListed) return QStringLiteral("NotFoundError");
    if (soundsRefused(message)) return QStringLiteral("NotAllowedError");
    return QStringLiteral("NotReadableError");
}

std::optional<QString> audioErrorName(QAudio::Error error, bool stillListed) {
    switch (error) {
    case QAudio::NoError:
    case QAudio::UnderrunError: return std::nullopt;
    case QAudio::OpenError:
    case QAudio::IOError:
    case QAudio::FatalError: break;
    }
    // Every real failure is named by listing alone, since audio errors carry no message to
    // inspect.
    return stillListed ? QStringLiteral("NotReadableError") : QStringLiteral("NotFoundError");
}

} // namespace vl::room

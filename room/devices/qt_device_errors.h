#pragma once
// Qt Multimedia's device errors in the platforms' error names, which mediaProblemOf() reads:
// a device no longer listed is "NotFoundError", an error whose text says access was refused is
// "NotAllowedError", any other failure "NotReadableError" (busy).
#include <QAudio>
#include <QCamera>
#include <QString>
#include <optional>

namespace vl::room {

// The name of a camera error; none for NoError.
std::optional<QString> cameraErrorName(QCamera::Error error, const QString& message, bool stillListed);
// The name of an audio error of an input or an output; none for NoError and for an underrun (a
// gap in the sound, not a failure).
std::optional<QString> audioErrorName(QAudio::Error error, bool stillListed);

} // namespace vl::room

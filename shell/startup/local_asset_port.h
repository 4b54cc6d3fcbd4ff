#pragma once
// The port of the local asset server, chosen from the configured port text.
#include <QStringView>
#include <QtGlobal>

namespace vl::shell {

inline constexpr quint16 kLowestAssetPort = 47800;
inline constexpr quint16 kHighestAssetPort = 47899;
inline constexpr quint16 kFallbackAssetPort = 47821;

// `text` read as an unsigned 16-bit decimal number (one leading '+' allowed, nothing else around
// the digits). A value in kLowestAssetPort..kHighestAssetPort is used as it is; anything else,
// including text that is not such a number, gives kFallbackAssetPort.
quint16 localAssetPort(QStringView text);

} // namespace vl::shell

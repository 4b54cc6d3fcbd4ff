// libFuzzer target: livekit.SignalResponse bytes as a participant receives them from the media
// server. Decoding must never crash, and what it keeps must survive being sent on unchanged: the
// encoding of a decoded message decodes to a message with the same encoding.
#include "room/signal/signal_codec.h"

#include <QByteArray>
#include <QtGlobal>

#include <google/protobuf/stubs/logging.h>

#include <cstddef>
#include <cstdint>

namespace {
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vl::room::signal;
    // Log lines of rejected input (ours and the protobuf library's) only slow the fuzzer down.
    static const bool silenced = (qInstallMessageHandler(quiet), google::protobuf::SetLogHandler(nullptr), true);
    (void)silenced;

    const Decoded<Response> first = decodeResponse(QByteArrayView(data, qsizetype(size)));
    if (first.ok() != first.message.has_value()) __builtin_trap();
    if (!first.ok()) return 0;
    const QByteArray once = encodeResponse(*first.message);
    const Decoded<Response> second = decodeResponse(once);
    if (!second.ok() || encodeResponse(*second.message) != once) __builtin_trap();
    return 0;
}

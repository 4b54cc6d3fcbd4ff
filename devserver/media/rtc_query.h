#pragma once
// The query of a signalling connection to the media stand-in, as the media client sends it:
// `/rtc?access_token=<jwt>&auto_subscribe=1&protocol=<n>&reconnect=0|1&sid=<participant sid>`
// (other parameters, such as the client's name and version, are ignored). The query carries the
// access token: never log it.
#include <QByteArray>
#include <QString>

namespace vl::devserver::media {

struct RtcQuery {
    QString accessToken;
    bool autoSubscribe = true;
    int protocol = 0;
    bool reconnect = false;  // a resume of the participant `sid`
    QString sid;
};

RtcQuery parseRtcQuery(const QByteArray& query);

} // namespace vl::devserver::media

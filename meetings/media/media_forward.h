#pragma once
// The media layer's and the WebRTC layer's types a meeting client's header
// names only by pointer or reference, declared once for every client.
struct AVFrame;

namespace kvn::rtc {
class DataChannel;
class PeerConnection;
class Track;
}  // namespace kvn::rtc

namespace kvn::telemost {
class AudioReceiver;
class AudioSender;
class MediaClock;
class PlayoutMixer;
class RtcpPump;
class VideoReceiver;
class VideoSender;
class WsClient;
struct Nv12Picture;
}  // namespace kvn::telemost

#pragma once
// The WebRTC layer: peer connections with bundled, DTLS-SRTP protected
// audio and video tracks over ICE (libnice), their descriptions and their
// media handler chains, and data channels. Namespace kvn::rtc.
#include "platform/rtc/candidate.h"
#include "platform/rtc/configuration.h"
#include "platform/rtc/data_channel.h"
#include "platform/rtc/description.h"
#include "platform/rtc/global.h"
#include "platform/rtc/media_handler.h"
#include "platform/rtc/message.h"
#include "platform/rtc/peer_connection.h"
#include "platform/rtc/track.h"

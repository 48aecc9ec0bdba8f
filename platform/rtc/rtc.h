#pragma once
// The WebRTC layer: peer connections with bundled, DTLS-SRTP protected
// audio and video tracks over ICE (libnice), their descriptions and their
// media handler chains with the packetizers and RTCP handlers, and data
// channels. Namespace kvn::rtc.
#include "platform/rtc/audio_rtp_packetizer.h"
#include "platform/rtc/candidate.h"
#include "platform/rtc/configuration.h"
#include "platform/rtc/data_channel.h"
#include "platform/rtc/description.h"
#include "platform/rtc/global.h"
#include "platform/rtc/h264_parameters.h"
#include "platform/rtc/h264_rtp_packetizer.h"
#include "platform/rtc/media_handler.h"
#include "platform/rtc/message.h"
#include "platform/rtc/peer_connection.h"
#include "platform/rtc/pli_handler.h"
#include "platform/rtc/rtcp_nack_responder.h"
#include "platform/rtc/rtcp_receiving_session.h"
#include "platform/rtc/rtcp_sr_reporter.h"
#include "platform/rtc/rtp_packetizer.h"
#include "platform/rtc/rtp_routes.h"
#include "platform/rtc/track.h"

#pragma once
// The vendor's Input elements of network sources and generated pictures
// (streams with SRT, NDI and OMT sources, web pages, video calls, and on
// writing the colour inputs) against our inputs of those kinds. The vendor
// numbers stream protocols and return audio and keeps a transport stream's
// address as a bare port; we keep names and whole addresses. An SRT
// passphrase read is remembered as a secret, so logs mask it. Plain
// values, any thread.
#include "interop/xml_tree.h"

#include <string>

namespace kvn {
struct InputState;
}

namespace kvn::vmixio {

// The vendor's StreamType code of a stream type name; an unknown name
// counts by what it contains (SRT, VLC), else 5 (RTSP over TCP).
int streamTypeCode(const std::string& name);

// The branches of readKind and writeKind for these kinds; the writer goes
// by the element's Type code (12, 20, 7000, 10000, 4000, 4100, 5000, 6000).
void readNetworkKind(const XNode& element, InputState& input);
void writeNetworkKind(XNode& element, const InputState& input);

// An Input element without its secrets: the call's password (VideoCallKey)
// and an SRT passphrase emptied, the address its text holds without
// credentials (model/secret_fields.h). For the element a read keeps, whose
// secrets the show holds and the writer puts back, and for a file written
// for a caller past this user.
void leaveInputSecretsOut(XNode& element);
// Whether it holds any of them.
bool inputHoldsSecrets(const XNode& element);

}  // namespace kvn::vmixio

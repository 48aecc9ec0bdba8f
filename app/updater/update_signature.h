#pragma once
// The update service signs every answer: an Ed25519 signature of the exact
// answer bytes, base64, in the reply header "Kavren-Signature". The program
// reads an answer only when that signature checks against the service's
// public key built into it, so a package it then verifies by the answer's
// size and digest is safe over plain HTTP as well.
#include <QByteArray>

namespace kvn::updater {

inline constexpr char kSignatureHeader[] = "Kavren-Signature";

// True when `signatureBase64` is a valid signature of `body`. A signature
// that is not strict base64 or not 64 bytes long is invalid. Any thread.
bool answerSigned(const QByteArray& body, const QByteArray& signatureBase64);

// While on, the PEM public key in the file named by KVN_UPDATE_KEY replaces
// the built-in key (tests sign with their own). The test harness turns it
// on while it runs; off otherwise. Any thread.
void setTestKeyAllowed(bool allowed);

}  // namespace kvn::updater

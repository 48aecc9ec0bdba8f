#pragma once
// Why the answer of an outside server was cut off before its end: past its
// byte cap or past its time for the whole answer (app/bounded_reply.h).
namespace kvn {

enum class AnswerCut { None, TooLarge, TooLate };

}  // namespace kvn

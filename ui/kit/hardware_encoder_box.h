#pragma once
// "Use Hardware Encoder" as the output windows show it. GUI thread.
class QCheckBox;

namespace kvn {

// As stored where this machine has a hardware video encoder, or before
// the outputs have probed for one; where it has none, unticked and
// disabled, its tip saying that the processor encodes. The stored choice
// stays as it was, for a machine that has one.
void showHardwareChoice(QCheckBox* box, bool stored);

}  // namespace kvn

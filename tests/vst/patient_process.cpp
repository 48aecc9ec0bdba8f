// Every test of this program starts with process calls as patient as a
// loaded machine needs (vst_test_support.h, kPatientProcess).
#include "audio/vst/vst_plugin.h"
#include "vst_test_support.h"

#include <gtest/gtest.h>

namespace {

struct PatientProcessCalls : ::testing::Environment {
    void SetUp() override { kvn::vst::VstPlugin::setProcessLimits(kvn::vst::test::kPatientProcess); }
};

[[maybe_unused]] ::testing::Environment* const kPatient =
    ::testing::AddGlobalTestEnvironment(new PatientProcessCalls);

}  // namespace

// The install session that the setup's own run creates in RunSetupSteps, made
// here for the whole test program: the units under test reach the run's state
// through Session() as they do in the setup, and each fixture sets the parts
// it needs. A test that runs RunSetupSteps gets that run's own session for
// its time.
#include <gtest/gtest.h>

#include <memory>

#include "setup/install/install_session.h"

namespace norix::testing {
namespace {

class SessionEnvironment : public ::testing::Environment {
public:
    void SetUp() override { session_ = std::make_unique<setup::InstallSession>(); }
    void TearDown() override { session_.reset(); }

private:
    std::unique_ptr<setup::InstallSession> session_;
};

::testing::Environment* const Registered = ::testing::AddGlobalTestEnvironment(new SessionEnvironment);

}  // namespace
}  // namespace norix::testing

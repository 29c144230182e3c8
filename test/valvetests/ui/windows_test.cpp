// The valve test windows: captions and the close request of the main window.
#include "common/ui/forms.h"
#include "support/control_table.h"
#include "test_support.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_valve_signature.h"

namespace {

template <class T> std::function<QWidget *()> maker()
{
    return [] { return static_cast<QWidget *>(&form<T>()); };
}

class TestWindows : public NmqzTest {};

TEST_F(TestWindows, CaptionsAndCloseRequest)
{
    checkWindows({
        {"FrmStepResponse", maker<FrmStepResponse>(), "Step Response Diagnostic", {}},
        {"FrmValveSignature", maker<FrmValveSignature>(), "Valve Diagnostic", {}},
        {"FrmTestFreq", maker<FrmTestFreq>(), "Frequency Test", {}},
    });
    // With no test running a close request hides the window; it is not
    // destroyed, so what it shows survives.
    form<FrmStepResponse>().show();
    form<FrmValveSignature>().show();
    form<FrmTestFreq>().show();
    form<FrmStepResponse>().ChiudiForm();
    form<FrmValveSignature>().ChiudiForm();
    form<FrmTestFreq>().ChiudiForm();
    EXPECT_FALSE(form<FrmStepResponse>().isVisible());
    EXPECT_FALSE(form<FrmValveSignature>().isVisible());
    EXPECT_FALSE(form<FrmTestFreq>().isVisible());
    EXPECT_TRUE(formLoaded<FrmStepResponse>());
}

} // namespace

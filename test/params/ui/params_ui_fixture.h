// Fixture of the window-side parameter tests: the window hooks installed,
// and removed again afterwards so that other tests see the tool as built.
#pragma once

#include "params/cal_messages.h"
#include "params/option_texts.h"
#include "params/sw_version.h"
#include "params/ui/option_lists_ui.h"
#include "params/ui/params_ui.h"
#include "test_support.h"

class ParamsUiTest : public NmqzTest {
protected:
    void SetUp() override
    {
        NmqzTest::SetUp();
        InstallParamsWindows();
    }
    // A device of a family and firmware, release build.
    static void device(int32_t family, int16_t major, int16_t minor, int16_t build = 0)
    {
        gDeviceSWVersion.Family = family;
        gDeviceSWVersion.Major = major;
        gDeviceSWVersion.Minor = minor;
        gDeviceSWVersion.Build = build;
        gDeviceSWVersion.VerType = VerTypeRelease;
    }
};

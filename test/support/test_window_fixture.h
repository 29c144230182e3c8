// A test window run on the calibration fixture's simulated positioner with
// the test clock: the C locale (the windows' number texts), the tick source
// on the fixture's clock, and after each test the recording stopped and
// both given back.
#pragma once

#include "common/ui/forms.h"
#include "common/util.h"
#include "device/ui/calib_fixture.h"
#include "graphs/ui/frm_graf_mng.h"

#include <QLocale>

class TestWindowFixture : public CalibFixture {
protected:
    void SetUp() override
    {
        CalibFixture::SetUp();
        QLocale::setDefault(QLocale::c());
        setTickSourceForTest([this] { return uint32_t(int64_t(now)); });
    }
    void TearDown() override
    {
        if (formLoaded<FrmGrafMng>())
            form<FrmGrafMng>().StopGrafico();
        setTickSourceForTest({});
        QLocale::setDefault(QLocale::system());
        CalibFixture::TearDown();
    }
};

// "Step Response Diagnostic": the window of the step response test. Its run, section and report
// are not built yet: it keeps status Notstarted and ignores the events.
#pragma once

#include "tests/ui/test_window.h"

class FrmStepResponse : public TestWindow {
    Q_OBJECT
public:
    explicit FrmStepResponse(QWidget *parent = nullptr);

    QStringList ScriviDatiTest() override { return {}; }
    void CaricaDatiTest(const QStringList &) override {}
    bool SaveTestReport(const QString &) override { return false; }
    // Asks the window to close; it may stay open (the caller then looks at
    // its visibility).
    void ChiudiForm() override;
    void EvOnStatusNotstarted(int32_t &) override {}
    void EvOnStatusRunning(int32_t &) override {}
    void EvOnStatusEnded(int32_t &) override {}
    void EvOnStatusLoaded(int32_t &) override {}
    void AggiornaInterfaccia() override {}
    int32_t TestStatus() const override { return Notstarted; }
};

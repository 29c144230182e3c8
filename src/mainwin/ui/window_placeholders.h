// The hooks the graph windows and the valve test windows fill, in one place,
// each with the window that fills it. A window not yet built leaves its hooks
// empty, and the caller then does what the comment beside it says.
#pragma once

#include <cstdint>
#include <functional>

struct PendingWindowHooks {
    // Valve test windows: TestInCorso (empty: gTipoTestInCorso is not 0).
    std::function<bool()> testInCorso;
    // Valve test windows: ApriTest(type 1..3) opens that test's window (empty: nothing).
    std::function<void(int16_t)> apriTest;
    // FrmGraf: EnableManualMove(button, field) (empty: nothing).
    std::function<void(bool button, bool field)> enableManualMoveGraf;
    // FrmGraf: AggiornaAbilitazioniCampi (empty: nothing).
    std::function<void()> aggiornaAbilitazioniCampiGraf;
    // FrmGraf: SetSwVersion after a new firmware text (empty: nothing).
    std::function<void()> grafSetSwVersion;
    // Graph windows: redraw of the live graph of the kind gTipoGrafico (empty: nothing).
    std::function<void()> redrawLiveGraph;
    // FrmGrafSlow: GraficoSlow.DisegnaCurve, the history redraw (empty: nothing).
    std::function<void()> redrawHistory;
    // FrmGrafFix: LastIndexSonda := 0 at a start, RefreshView when CkClear is ticked (empty: nothing).
    std::function<void()> resetPositionGraph;
    // FrmGrafMng: Init (empty: nothing).
    std::function<void()> grafMngInit;
    // FrmGrafMng: m_bGrafRunning (empty: no graph runs).
    std::function<bool()> grafRunning;
    // FrmGrafMng: GraphMaxTime, the live graph's longest span in seconds (empty: 0).
    std::function<double()> graphMaxTime;
    // FrmGrafV1: ChiudiGrafico (empty: the window is hidden).
    std::function<void()> chiudiGraficoV1;
};
PendingWindowHooks &pendingWindowHooks();

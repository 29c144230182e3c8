// What the main window's command buttons and menus call in other parts of
// the tool that are reached through hooks. Each may be empty; an empty hook
// makes its command do nothing.
#pragma once

#include <cstdint>
#include <functional>

struct MainCommandHooks {
    // frmMain.RefreshAllVariabili: every command of the refresh list once.
    std::function<void()> refreshAllVariabili;
    // frmMain.MnuDownload_Click: the Download menu's handler.
    std::function<void()> mnuDownload;
    // MostraGraficoScelto(flag): shows the live-graph window of the graph kind.
    std::function<void(bool)> mostraGraficoScelto;
    // InviaDataOra: sets the device clock from the PC clock (command 89).
    std::function<void()> inviaDataOra;
    // InitProgBarSetupTune: the self-tune page's progress bar to 0..1000, 0
    // (empty: the bar is set here).
    std::function<void()> initProgBarSetupTune;
};
MainCommandHooks &mainCommandHooks();

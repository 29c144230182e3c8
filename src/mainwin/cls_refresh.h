// The periodic refresh list: a fixed, cyclic list of device reads (HART
// command and argument) built from the device family and firmware when the
// list is made. Each polling cycle sends the next entry; after a good read
// the extra reads that a running activity needs follow (self-tune
// progress, manual pressurization, supply-pressure step) and, one entry in
// three, the device's additional status.
//
// Entries, in order (the argument is the device parameter code for the
// reads 131, 133 and 135, the selector for 33):
//   0 135/165 firmware text, 1 133/133 fail position, 2 133/161 actuator
//   type (these three in the first pass only), 3 133/109 service mode (every
//   later pass restarts here), 4 3/0 dynamic variables, 5 33/3 device
//   variables 3-5, 6 131/111 calibration status, 7 131/162 self-tune
//   progress, 8 133/90 calibration data source, 9 131/1 sensor position;
//   QZM: 131 with 0, 2, 3, 4, 127 (raw readings); firmware 1.8.2 or later:
//   133/49 start-up mode; QZM: 90/0 real-time clock, where a QZM cycle
//   begins.
//
// The list is window-free: the exchange and what the windows show reach it
// through refreshHooks(); the exchange is EseguiTransazione unless a hook
// stands in for it.
#pragma once

#include "mainwin/self_tune_end.h"
#include "params/sw_version.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// Silence after which a followed self tune is told that the link is lost:
// ms on the tick counter since the device's last good answer to the
// polling. Counted in time, not in failed cycles, so that the word comes as
// soon on the HART modem as on RS232 however long a failed exchange waits.
constexpr int32_t kSelfTuneLostMs = 15000;

class ClsRefresh {
public:
    static constexpr int kMaxCmd = 20;

    // Builds the list for the device now in gDeviceSWVersion.
    ClsRefresh();

    // Sends the next entry and, after a good exchange, its extra reads.
    // The index moves on whatever the outcome. True when the entry's
    // exchange succeeded.
    bool SendRefreshCmd();
    // The extra reads after the good exchange of entry NumCmd (2 tries
    // each, results ignored). Always False.
    bool SendRefreshCmdAdd(int16_t NumCmd);
    // Every entry once from index 0, stopping at the first failure; no
    // extra reads, the cycle index is left as it is. True when all
    // succeeded (also for an empty list).
    bool SendAllRefreshCmds();

    // What the list holds (for the main window and the tests).
    int16_t NumCmd() const { return m_NumCmd; }
    int16_t IdxCmd() const { return m_IdxCmd; }
    int16_t IdxRestart() const { return m_IdxRestart; }
    int16_t IdxDevVar() const { return m_IdxDevVar; }
    int16_t IdxCalibStatus() const { return m_IdxCalibStatus; }
    int16_t IdxSelfTune() const { return m_IdxSelfTune; }
    int16_t IdxPressurize() const { return m_IdxPressurize; }
    int16_t Cmd(int i) const { return (i >= 0 && i < kMaxCmd) ? m_Cmd[size_t(i)] : 0; }
    int32_t Par(int i) const { return (i >= 0 && i < kMaxCmd) ? m_Par[size_t(i)] : 0; }

    // True when the list was built for another device family or firmware
    // than the one now in gDeviceSWVersion.
    bool BuiltForOtherDevice() const;

    // A user command (cmd, parameter code) got a good answer. When it wrote
    // a parameter (the set-point, the service mode, any other), the entries
    // that show what it changed are sent by the next cycles before the list
    // goes on where it was: the entry that reads the written parameter back,
    // the dynamic variables (position and set-point) and the device
    // variables. Other commands change nothing here.
    void ReadNextAfterCommand(int16_t cmd, int32_t par);
    // The entries the next cycles send before going on with the list.
    const std::vector<int16_t> &ReadNext() const { return m_ReadNext; }

private:
    int16_t AddRefreshCmd(int16_t cmd, int32_t par);
    bool SendOneRefreshCmd(int16_t cmd, int32_t par, const QString &data, int16_t tries);
    // An entry read again as an extra read (2 tries).
    bool ReadAgain(int16_t idx);
    // The self-tune follow-up of one cycle whose regular read succeeded,
    // and the silence watch of one (begun at that tick) whose regular read
    // failed.
    void FollowSelfTune();
    void SelfTuneCycleFailed(uint32_t began);

    // What the list knows of the self tune it follows, since the run
    // started: the tick of the device's last good answer (or of the first
    // cycle that found it silent), whether the page was told that the link
    // is lost, whether the device failed to answer since it was last seen
    // tuning, and the last progress it reported.
    struct TuneFollow {
        std::optional<uint32_t> heardTick;
        bool linkLost = false;
        bool unsure = false;
        double lastProgress = 0;
    };
    TuneFollow tune_;

    std::array<int16_t, kMaxCmd> m_Cmd{};
    std::array<int32_t, kMaxCmd> m_Par{};
    int16_t m_NumCmd = 0;
    int16_t m_IdxCmd = 0;
    int16_t m_IdxRestart = 0;
    int16_t m_IdxDevVar = 0;
    int16_t m_IdxCalibStatus = 0;
    int16_t m_IdxSelfTune = 0;
    int16_t m_IdxPressurize = 0;
    int16_t m_IdxDynVar = 0;
    std::vector<int16_t> m_ReadNext;
    SWVersion builtFor_;
};

// What the refresh list reaches outside itself. Each may be empty: an empty
// exchange is EseguiTransazione, an empty reader gives "" (or -1 for the
// run kind), an empty writer is skipped.
struct RefreshHooks {
    // EseguiTransazione(command, parameter code, data, tries, refresh flag).
    std::function<bool(int16_t, int32_t, const QString &, int16_t, int16_t)> eseguiTransazione;
    // frmMain.txtComando := "".
    std::function<void()> clearComando;
    // frmMain.txtLongAddress (the device's long address, "" when not known).
    std::function<QString()> longAddress;
    // Self-tune follow-up on the wizard's pages.
    std::function<int()> setupTuneKind;                    // selected OptSetupTune element 0..2, -1 none
    std::function<QString()> selfTuneMessage;              // frmMain.TCfg_Param(37): the decoded message
    std::function<void(const QString &)> showSetupTuneError; // TxtSetupTuneError := text, PictureExc shown
    std::function<void(double)> setProgBarSetupTune;       // SetProgBarSetupTune
    std::function<void(const SelfTuneEnd &)> endSetupTune; // EndSetupTune
    // After a completed self-tune: FrmSetupEnd captioned and shown beside
    // the main window, FrmSetupTune hidden, pending events run once, then
    // the configuration downloaded again.
    std::function<void(const QString &caption)> selfTuneCompleted;
    // The device of a followed self tune stopped answering (the text says
    // what is not known), or answers again and still tunes.
    std::function<void(const QString &)> setupTuneLinkLost;
    std::function<void()> setupTuneLinkBack;
};
RefreshHooks &refreshHooks();

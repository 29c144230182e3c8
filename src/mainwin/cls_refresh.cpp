#include "mainwin/cls_refresh.h"

#include "common/hooks.h"
#include "common/util.h"
#include "common/vb.h"
#include "link/transaction.h"
#include "mainwin/run_state.h"
#include "params/cal_messages.h"
#include "params/par_table.h"

#include <algorithm>

RefreshHooks &refreshHooks()
{
    static RefreshHooks hooks;
    return hooks;
}

// Tests start without any hook installed.
static const RunStateReset reset_refreshHooks([] { refreshHooks() = {}; });

namespace {

constexpr int16_t kCmdReadLong = 131;
constexpr int16_t kCmdReadByte = 133;
constexpr int16_t kCmdReadText = 135;

// The kind name of the run on the self-tune page ("" when none is chosen).
QString tuneName()
{
    switch (callHookOr(-1, refreshHooks().setupTuneKind)) {
    case 0: return QStringLiteral("Self Tune ");
    case 1: return QStringLiteral("Self Tune (Only stroke) ");
    case 2: return QStringLiteral("Self Tune (Only control parameters) ");
    default: return QString();
    }
}

bool exchange(int16_t cmd, int32_t par, const QString &data, int16_t tries)
{
    const auto &h = refreshHooks().eseguiTransazione;
    return h ? h(cmd, par, data, tries, 1) : EseguiTransazione(cmd, par, data, tries, 1);
}

} // namespace

ClsRefresh::ClsRefresh() : builtFor_(gDeviceSWVersion)
{
    const bool qzm = gDeviceSWVersion.Family == FamilyQZM;
    AddRefreshCmd(kCmdReadText, GetParCode(83));
    AddRefreshCmd(kCmdReadByte, GetParCode(48));
    AddRefreshCmd(kCmdReadByte, GetParCode(81));
    m_IdxRestart = AddRefreshCmd(kCmdReadByte, GetParCode(18));
    m_IdxDynVar = AddRefreshCmd(3, 0);
    m_IdxDevVar = AddRefreshCmd(33, 3);
    m_IdxCalibStatus = AddRefreshCmd(kCmdReadLong, GetParCode(36));
    m_IdxSelfTune = AddRefreshCmd(kCmdReadLong, GetParCode(37));
    AddRefreshCmd(kCmdReadByte, GetParCode(39));
    m_IdxPressurize = AddRefreshCmd(kCmdReadLong, GetParCode(35));
    if (qzm) {
        // The pressurization's extra read stays the sensor position (code
        // 1) on this family too: code 127 is the inner loop's reading, and
        // the position shown during a manual drive would otherwise wait for
        // the regular pass through the list.
        for (int32_t raw : {0, 2, 3, 4, 127})
            AddRefreshCmd(kCmdReadLong, raw);
    }
    if (DeviceSWBuildAtLeast(1, 8, 2))
        AddRefreshCmd(kCmdReadByte, GetParCode(1001));
    m_IdxCmd = 0;
    if (qzm)
        m_IdxCmd = AddRefreshCmd(90, 0);
}

bool ClsRefresh::BuiltForOtherDevice() const
{
    const SWVersion &now = gDeviceSWVersion;
    return now.Family != builtFor_.Family || now.Major != builtFor_.Major || now.Minor != builtFor_.Minor ||
           now.Build != builtFor_.Build || now.VerType != builtFor_.VerType;
}

int16_t ClsRefresh::AddRefreshCmd(int16_t cmd, int32_t par)
{
    if (m_NumCmd >= kMaxCmd)
        return 0;
    const int16_t i = m_NumCmd;
    m_Cmd[size_t(i)] = cmd;
    m_Par[size_t(i)] = par;
    ++m_NumCmd;
    return i;
}

bool ClsRefresh::SendOneRefreshCmd(int16_t cmd, int32_t par, const QString &data, int16_t tries)
{
    // The transaction shows the command it sends; the field is emptied
    // only when there is none, so it is not painted empty in between.
    if (cmd < 0) {
        callHook(refreshHooks().clearComando);
        return false;
    }
    auto longAddressKnown = [] {
        return refreshHooks().longAddress && !refreshHooks().longAddress().trimmed().isEmpty();
    };
    gRefreshInCorso = true;
    bool ok = false;
    if (!longAddressKnown())
        ok = exchange(0, 0, QString(), tries);
    if (gRefreshInCorso && longAddressKnown())
        ok = exchange(cmd, par, data, tries);
    gRefreshInCorso = false;
    return ok;
}

bool ClsRefresh::SendRefreshCmd()
{
    if (m_NumCmd <= 0)
        return false;
    if (m_IdxCmd < 0 || m_IdxCmd >= m_NumCmd)
        m_IdxCmd = m_IdxRestart;
    // A run starts with nothing known of its link.
    if (!gAttSetupTune)
        tune_ = {};
    // An entry a user command touched goes first; the list then goes on
    // where it was.
    const bool touched = !m_ReadNext.empty();
    const int16_t i = touched ? m_ReadNext.front() : m_IdxCmd;
    if (touched)
        m_ReadNext.erase(m_ReadNext.begin());
    const uint32_t began = GetTickCount();
    const bool ok = SendOneRefreshCmd(m_Cmd[size_t(i)], m_Par[size_t(i)], QString(), 3);
    if (ok) {
        tune_.heardTick = GetTickCount();
        SendRefreshCmdAdd(i);
    } else {
        SelfTuneCycleFailed(began);
    }
    if (touched)
        return ok;
    m_IdxCmd = int16_t(i + 1);
    if (m_IdxCmd >= m_NumCmd)
        m_IdxCmd = m_IdxRestart;
    return ok;
}

void ClsRefresh::ReadNextAfterCommand(int16_t cmd, int32_t par)
{
    if (cmd != CmdWriteSingle && cmd != CmdWriteLong && cmd != CmdWriteByte)
        return;
    auto readNext = [this](int16_t i) {
        if (i >= 0 && i < m_NumCmd && std::find(m_ReadNext.begin(), m_ReadNext.end(), i) == m_ReadNext.end())
            m_ReadNext.push_back(i);
    };
    for (int16_t i = 0; i < m_NumCmd; ++i) {
        const int16_t c = m_Cmd[size_t(i)];
        if ((c == kCmdReadLong || c == kCmdReadByte || c == CmdReadSingle) && m_Par[size_t(i)] == par)
            readNext(i);
    }
    readNext(m_IdxDynVar);
    readNext(m_IdxDevVar);
}

bool ClsRefresh::SendRefreshCmdAdd(int16_t NumCmd)
{
    if (gAttSetupTune && NumCmd != m_IdxSelfTune)
        FollowSelfTune();
    if (gAttPressurizeAB && NumCmd != m_IdxPressurize)
        ReadAgain(m_IdxPressurize);
    if (gAttSupplyPress && NumCmd != m_IdxDevVar)
        ReadAgain(m_IdxDevVar);
    if (DeviceSWAtLeast(1, 2) && NumCmd % 3 == 0)
        SendOneRefreshCmd(48, 0, QString(), 2);
    return false;
}

bool ClsRefresh::ReadAgain(int16_t idx)
{
    return SendOneRefreshCmd(m_Cmd[size_t(idx)], m_Par[size_t(idx)], QString(), 2);
}

void ClsRefresh::SelfTuneCycleFailed(uint32_t began)
{
    if (!gAttSetupTune)
        return;
    tune_.unsure = true;
    // Silent from the first cycle of the run on: the silence counts from
    // that cycle.
    if (!tune_.heardTick)
        tune_.heardTick = began;
    if (tune_.linkLost || ElapsedMs(*tune_.heardTick) < kSelfTuneLostMs)
        return;
    tune_.linkLost = true;
    callHook(refreshHooks().setupTuneLinkLost,
             tuneName() + QStringLiteral("not followed: Communication Lost") + gCrLf +
                 QStringLiteral("the positioner does not answer: whether it still tunes and where the valve "
                                "stands is not known; Cancel stops following."));
}

void ClsRefresh::FollowSelfTune()
{
    const RefreshHooks &h = refreshHooks();
    // The run is evaluated only on a result read in this cycle, so a result
    // left from an earlier run can never end a new one.
    if (!ReadAgain(m_IdxSelfTune)) {
        tune_.unsure = true;
        return;
    }
    const QString name = tuneName();
    const double x = GetAutoConfigResult();
    const bool running = x >= 0 && x < 1000;
    // A device that restarted reports 0, as a run that has just begun does.
    // After a silence, or a progress that went back, its calibration state
    // tells whether it still tunes.
    if (running && (tune_.unsure || x < tune_.lastProgress)) {
        if (!ReadAgain(m_IdxCalibStatus))
            return;
        if (!IsSelfTuneInProgress(GetCalibStateCode())) {
            const SelfTuneEnd end = SelfTuneEnd::interrupted(SelfTuneEnd::Why::DeviceRestarted);
            callHook(h.showSetupTuneError, selfTuneEndText(name, end, QString()));
            callHook(h.endSetupTune, end);
            tune_ = {};
            return;
        }
    }
    tune_.unsure = false;
    if (tune_.linkLost) {
        tune_.linkLost = false;
        callHook(h.setupTuneLinkBack);
    }
    const SelfTuneEnd end = SelfTuneEnd::fromDevice(x);
    if (x < 0) {
        callHook(h.showSetupTuneError, selfTuneEndText(name, end, callHook(h.selfTuneMessage)));
    } else {
        callHook(h.setProgBarSetupTune, x);
        tune_.lastProgress = x;
    }
    if (x < 0 || x >= 1000) {
        ReadAgain(m_IdxCalibStatus);
        callHook(h.endSetupTune, end);
        tune_ = {};
        if (end.kind == SelfTuneEnd::Kind::Completed)
            callHook(h.selfTuneCompleted, selfTuneEndText(name, end, QString()));
    }
}

bool ClsRefresh::SendAllRefreshCmds()
{
    bool ok = true;
    for (int16_t i = 0; i < m_NumCmd && ok; ++i)
        ok = SendOneRefreshCmd(m_Cmd[size_t(i)], m_Par[size_t(i)], QString(), 3);
    return ok;
}

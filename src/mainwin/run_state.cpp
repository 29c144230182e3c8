/*
 * Defines the shared run-state variables with their starting values and supplies the function that
 * puts them back. Other code reads and writes them directly or, for the activity flags, by code
 * through activityFlag. The starting values stand both in the definitions and in the reset
 * function, so a new or changed variable needs both places.
 */
#include "mainwin/run_state.h"


bool gAutoComm = false;

bool gAttInizializza = false;
bool gAttDownload = false;
bool gAttUpload = false;
bool gAttPolling = false;
bool gAttGrafico = false;
bool gAttSetupTune = false;
bool gAttDPOffsetMap = false;
bool gAttTuningMono = false;
bool gAttFileDialog = false;
bool gAttPressurizeAB = false;
bool gAttInviaTabella = false;
bool gAttInviaDigOuts = false;
bool gAttSupplyPress = false;
bool gAttUscita = false;

bool gBloccoEventi = false;
bool gConfigLetta = false;
bool bLedSpento = false;

bool gDebugMode = false;

uint8_t gServiceMode = 255;
uint32_t gColdStartsSeen = 0;
bool gConfigStale = false;
bool gConfigReadDue = false;
bool gColdStartFlagKept = false;
uint32_t gLinkSilences = 0;
std::array<float, 8> gDevVar{};
// 0 already means Close, so "not valid" needs a value of its own.
int16_t gFailPosition = -1;
int16_t g4mAPosition = -1;
double gBandaMorta = 0;
int32_t gStatoConfigurazione = 0;
QString gSendParText;
int16_t gMeasUnits = 0;

int16_t gTipoGrafico = 0;
int32_t gNumPuntiFix = 0;
int32_t gUltimoTempoFix = 0;
bool gStoricoAttivo = false;
float gTempoStorico = -1;
float gT0Storico = -1;
QString gAsseXTabella;
std::array<QString, 2> gAsseXGrafico;

int32_t gTipoTestInCorso = 0;
bool gTestAbilitati = false;
std::array<uint8_t, 101> gTestFrame{};
uint8_t gTestFrameLen = 0;
QString gComandoUscita;

bool &activityFlag(int code)
{
    // Stands in for an unknown code, since the returned reference must refer to something that
    // outlives the call. It is cleared at each such call: after activityFlag(99) = true, the next
    // activityFlag(99) reads false again.
    static bool none = false;
    switch (code) {
    case ActInit: return gAttInizializza;
    case ActDownload: return gAttDownload;
    case ActUpload: return gAttUpload;
    case ActPollDevice: return gAttPolling;
    case ActLiveGraph: return gAttGrafico;
    case ActSelfTune: return gAttSetupTune;
    case ActDpMapCopy: return gAttDPOffsetMap;
    case ActMonoSetup: return gAttTuningMono;
    case ActFileDialog: return gAttFileDialog;
    case ActPressurize: return gAttPressurizeAB;
    case ActCurveSend: return gAttInviaTabella;
    case ActDigOutsSend: return gAttInviaDigOuts;
    case ActSupplyPressure: return gAttSupplyPress;
    case ActExit: return gAttUscita;
    default:
        none = false;
        return none;
    }
}

static const RunStateReset resetMainState([] {
    gAutoComm = false;
    // Relies on the codes running without gaps from 0 to 13; a flag whose code lies after ActExit,
    // or has no case in activityFlag, would keep its old value.
    for (int i = ActInit; i <= ActExit; ++i)
        activityFlag(i) = false;
    gBloccoEventi = gConfigLetta = bLedSpento = false;
    gDebugMode = false;
    gServiceMode = 255;
    gColdStartsSeen = gLinkSilences = 0;
    gConfigStale = gConfigReadDue = gColdStartFlagKept = false;
    gDevVar.fill(0);
    gFailPosition = -1;
    g4mAPosition = -1;
    gBandaMorta = 0;
    gStatoConfigurazione = 0;
    gSendParText.clear();
    gMeasUnits = 0;
    gTipoGrafico = 0;
    gNumPuntiFix = 0;
    gUltimoTempoFix = 0;
    gStoricoAttivo = false;
    gTempoStorico = -1;
    gT0Storico = -1;
    gAsseXTabella.clear();
    gAsseXGrafico = {};
    gTipoTestInCorso = 0;
    gTestAbilitati = false;
    gTestFrame.fill(0);
    gTestFrameLen = 0;
    gComandoUscita.clear();
});

// Only refuses: nothing is queued here to start once the self-tune ends. The caller must drop its
// command on true; on false no message was shown.
bool RifiutaDuranteSelfTune(const QString &what)
{
    if (!gAttSetupTune)
        return false;
    MsgBoxMessage(QStringLiteral("Self Tune running: ") + what + QStringLiteral(" not started until it ends"),
                  vbExclamation, QString());
    return true;
}

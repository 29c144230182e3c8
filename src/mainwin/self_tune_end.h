// How a self-tune run ended, as a value. The device reports its run's end
// in its result (1000 and more: completed; -998: aborted by the user; any
// other number below 0: failed with that code); the program ends a run of
// its own accord only when the device can no longer report it. The
// wizard's words for each end come from selfTuneEndText.
#pragma once

#include <QString>

struct SelfTuneEnd {
    enum class Kind {
        Completed,    // the device finished the run
        Aborted,      // the device reports the user's abort (-998)
        DeviceFailed, // the device reports a failure: its code
        Interrupted,  // the program ended a run the device cannot report
    };
    // Why the program interrupted a run.
    enum class Why {
        None,
        DeviceRestarted, // the positioner restarted during the run
        NotFollowed,     // the user stopped following a run on a silent device
    };
    Kind kind = Kind::Interrupted;
    double code = 0; // the device's result, as it gave it (not for Interrupted)
    Why why = Why::None;

    // The end a device result gives; a result from 0 up counts as completed.
    static SelfTuneEnd fromDevice(double result);
    static SelfTuneEnd interrupted(Why why) { return {Kind::Interrupted, 0, why}; }
    // The tuning values are the device's own again after this end.
    bool tuningOk() const { return kind == Kind::Completed || kind == Kind::Aborted; }
};

// The wizard's words for an end, after the kind name of the run ("Self
// Tune (Only stroke) "); deviceMessage is the device's decoded message for
// its result. Empty for a run the user stopped following, who knows.
QString selfTuneEndText(const QString &name, const SelfTuneEnd &end, const QString &deviceMessage);

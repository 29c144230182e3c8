// How a configuration download ended, as a value: the start-up, the
// polling and the download window decide from it; the result window's
// one-line text is made from it in one place.
#pragma once

#include <QString>

struct DownloadOutcome {
    enum class End {
        NotRun,  // no download ran (no device link, or the window ran none)
        Ok,      // every read done: "Download ok"
        Aborted, // the user or another activity stopped it: "Download aborted"
        Failed,  // a read failed: "Download failed"
    };
    // Why a download failed.
    enum class Cause {
        None,
        NoAnswer,    // the device did not answer at all
        ReadsFailed, // the device answered, but not every read of the configuration
        PortLost,    // the port failed and could not be opened again
    };
    End end = End::NotRun;
    Cause cause = Cause::None;
    // The port's loss as the link says it ("Communication Lost: Error on
    // port characteristics setting (1)"), when the download took it over
    // to show it itself; empty otherwise.
    QString loss;
    // What the download could not read, named as the windows show it
    // ("Not read (the device did not give them): ..."); empty when every
    // read it sent was answered.
    QString notRead;

    bool ok() const { return end == End::Ok; }
};

// The result window's text: "Download ok", "Download failed" or "Download
// aborted", then what was not read and the port's loss, each on a line of
// its own when there is any.
QString downloadResultText(const DownloadOutcome &outcome);

// What the device holds after a send that writes its values one after
// another and stopped part way (a silent line, a lost port, an abort): the
// values it confirmed, the one it did not confirm (it may or may not have
// arrived) and the ones never sent, which keep the device's earlier
// values. These sends store nothing (no store command), so the stored
// configuration is unchanged whatever happened.
#pragma once

#include <QList>
#include <QString>

enum class ValueSent {
    Sent,         // the device confirmed the write
    NotConfirmed, // written without a confirmation: it may or may not have arrived
    AsBefore,     // never written: the device keeps its earlier value
};

// Values in one state, named as the user reads them ("OUT1", "points 1 to
// 7 of this table").
struct SentRun {
    QString name;
    ValueSent state = ValueSent::AsBefore;
};

// The status line of a stopped send, e.g. "Sending failed: OUT1 sent, OUT2
// not confirmed; the stored configuration was not changed".
QString sendStoppedText(const QList<SentRun> &runs);

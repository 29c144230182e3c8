// What the device link needs of the windows. The link itself is
// window-free: the main window and the other windows install these hooks
// when they are created. Every hook may be empty; an empty hook is skipped
// (an empty reader gives the default stated beside it).
#pragma once

#include <QString>
#include <functional>

class clsPacket;

struct LinkHooks {
    // frmMain.SetCmdPollStato: enable the address-poll button (True after a
    // time-out, False after an answer).
    std::function<void(bool)> setCmdPollStato;
    // ShowColdStart: show or hide the cold-start indicator.
    std::function<void(bool)> showColdStart;
    // frmMain.txtLongAddress: written when the long address is stored or
    // forgotten.
    std::function<void(const QString &)> setLongAddressText;
    // frmMain.lblDebugBuf: hexadecimal dump of a failed answer.
    std::function<void(const QString &)> setDebugBuf;
    // Position of the selected item of frmMain.CmbHARTMode (empty: 0).
    std::function<int()> hartModeIndex;
    // frmMain.txtHARTTag, txtHARTDesc, txtHARTDate: the fields a write of
    // tag, descriptor and date (command 18) takes the parts it does not
    // change from (empty: "").
    std::function<QString()> hartTag;
    std::function<QString()> hartDesc;
    std::function<QString()> hartDate;
    // The answer decoder (DecodeResponse), run on every good answer.
    std::function<void(clsPacket &)> decodeResponse;
};

LinkHooks &linkHooks();

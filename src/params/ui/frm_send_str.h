// "Parameter Send" for one text-valued device item (HART message, tag,
// descriptor, date; also fixed-length text, time and date-and-time for
// other callers): checks the text's form by its kind and sends it with one
// device command, then unloads itself.
//
// Texts travel to the device as the characters typed; clock data (kind 4)
// is a text of ten characters whose codes are the bytes (0 to 255), never
// converted through a character set.
#pragma once

#include "params/ui/entry_dialog.h"

#include <QLineEdit>
#include <QString>
#include <cstdint>
#include <functional>

class FrmSendStr : public EntryDialog {
    Q_OBJECT
public:
    explicit FrmSendStr(QWidget *parent = nullptr);

    int16_t MaxStrLen = 0;  // longest text of kinds 0 and 1
    int16_t HARTsetcmd = 0; // command to send (17, 18, 89 ...)
    int32_t HARTparcmd = 0; // item of the command (18: 1 tag, 2 descriptor, 3 date)
    // 0 fixed length (padded to MaxStrLen), 1 text, 2 date "mm/dd/yyyy",
    // 3 time "hh:mm:ss", 4 date and time "mm/dd/yyyy hh:mm:ss" (sent as
    // clock data), any other unchecked.
    int16_t StrType = 1;

    QLineEdit *TStrGen = nullptr;

    void Form_Activate() override;
    void CmdInvia_Click() override;
    void CmdAnnulla_Click() override;
    void Unload();

protected:
    void closeEvent(QCloseEvent *e) override;
};


// "Data Recording": CSV recording of the polled device variables at a
// period the user chooses, until stopped or 50000 records are written.
#pragma once

#include "graphs/data_record_file.h"

#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <cstdint>
#include <functional>

// Stand-ins for tests (empty: the real dialog and clock). chooseFile gets
// the open dialog as it would be shown and returns the name (a null text:
// cancelled); clock gives seconds from a fixed origin.
struct FrmCfgRecHooks {
    std::function<QString(QFileDialog &)> chooseFile;
    std::function<double()> clock;
};
FrmCfgRecHooks &frmCfgRecHooks();

class FrmCfgRec : public QDialog {
    Q_OBJECT
public:
    explicit FrmCfgRec(QWidget *parent = nullptr);

    // View shown: 1 recording status, 2 start/stop.
    int16_t OptionRec = 0;

    // Recording state: 1 nothing recorded yet, 2 recording, 3 stopped.
    enum State : int16_t { RecIdle = 1, RecRunning = 2, RecStopped = 3 };
    int16_t State() const { return m_Stato; }

    QLineEdit *TFileRec = nullptr;
    QPushButton *CmdChange = nullptr;
    QLineEdit *TFreqRec = nullptr;
    QPushButton *CmdSS = nullptr;
    QPushButton *CmdHide = nullptr;
    QGroupBox *FrmStatusRec = nullptr;
    QLabel *TNumRec = nullptr;
    QLabel *LMaxRec = nullptr;
    QLabel *TDescStatusRec = nullptr;
    QLabel *TTimeRec = nullptr;
    QProgressBar *PrgBarRec = nullptr;
    QTimer *TimerRec = nullptr;

    // Handlers.
    void CmdSS_Click();
    void CmdChange_Click();
    void CmdHide_Click();
    void TimerRec_Timer();
    // Arranges the controls for OptionRec; runs at every activation.
    void AggiornaVista();
    void AggiornaStato();

    bool VerificaFileRec();
    bool VerificaFreqRec();
    // Opens the file (asking before emptying a non-empty one) and starts
    // the timer; False when the recording did not start.
    bool StartRec();
    void StopRec();
    // Writes the record of the slot due now, after those of the slots a
    // late tick passed; False when no record may be written any more.
    bool SalvaFileRec();

    // Records written since the start.
    int32_t NumRecords() const { return m_NumRec; }
    // The file being (or last) recorded.
    QString RecordPath() const { return m_Path; }

protected:
    void showEvent(QShowEvent *e) override;
    // Activated again while it records, it shows the status as of now.
    void changeEvent(QEvent *e) override;

private:
    int16_t m_Stato = RecIdle;
    int32_t m_NumRec = 0;
    bool m_bCommLost = false; // rows are held back: the link is lost
    // Rows are held back because polling pauses while a file dialog is open
    // (no exchange, so no answer, though the device is there): the
    // recording's elapsed seconds when the pause began, -1 when none; and
    // when the dialog closed, -1 while it is open.
    double m_PauseFrom = -1;
    double m_PauseEnd = -1;
    // Whether the tick falls in a pause of the polling; at the pause's end
    // its length is logged.
    bool pollingPaused();
    // The records keep their own schedule: one slot every period since the
    // start, a record's time being its slot's. The timer's ticks only say
    // when to write: a tick writes the slot nearest to now and, when it
    // came late, the slots it passed (with the values of the last record:
    // nothing was received while the program could not tick); a tick whose
    // slot is written already writes nothing.
    int64_t dueSlot() const;
    bool writeRecord(int64_t slot, const std::array<float, 8> &values);
    double m_Period = 0.05;          // seconds between records
    int64_t m_LastSlot = 0;          // the last slot passed: written, or in a pause
    bool m_LastSlotWritten = true;   // it was written, with these values
    std::array<float, 8> m_LastValues{};
    QString m_Path;
    DataRecordFile m_File;
};

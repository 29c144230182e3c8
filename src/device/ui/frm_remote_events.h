// The positioner's own event log (up to 32 events): read one exchange per
// tick of a 100 ms timer with the device commands 210 (number of saved
// events), 211 (slot of the oldest) and 212 (one event), listed one line
// per event; 213 erases it. The window builds its own long frames and
// exchanges them straight through the port wrappers, outside the command
// transaction, without retries.
#pragma once

#include "link/hart_frame_rec.h"

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <array>
#include <cstdint>

// One event as read from the device log.
struct RemoteEvent {
    int16_t Id = 0;    // log slot it was read from
    bool Reset = false;
    uint8_t Code = 0;  // 0..127
    int16_t Year = 0;
    uint8_t Day = 0, Month = 0, Hour = 0, Minute = 0, Second = 0;
};

class FrmRemoteEvents : public QDialog {
    Q_OBJECT
public:
    explicit FrmRemoteEvents(QWidget *parent = nullptr);

    QLabel *LbListEvents = nullptr;     // "EVENT LOG"
    QListWidget *ListEvents = nullptr;
    QPushButton *CmdEraseEvents = nullptr; // "Erase All Events"
    QPushButton *CmdRefresh = nullptr;     // "Refresh"
    QPushButton *CmdOK = nullptr;          // close
    QTimer *TimerProc = nullptr;           // reading step, 100 ms

    // Starts the reading from the number of events.
    void StartProc();
    // Empties the list and starts the reading again.
    void RefreshEvents();

    void CmdEraseEvents_Click();
    void CmdRefresh_Click();
    void CmdOK_Click();
    void TimerProc_Timer();

    // Reading state: 0 idle, 1 number of events, 2 oldest id, 3 events.
    int32_t ReadState = 0;
    int32_t EventsCount = 0;
    int32_t OldestEventId = 0;
    int16_t EventIndex = 0;

    // The last transmit frame and the receive record of its answer.
    std::array<uint8_t, 101> TxFrame{};
    uint8_t TxLen = 0;
    std::array<uint8_t, 6> LongAddrCopy{};
    HartFrameRec RxFrame;

    std::array<QString, 8> EventTexts;
    int16_t MaxEventCode = 7;
    RemoteEvent CurEvent;

    // One request each (commands 210, 211, 212 for event number i, 213);
    // True when the device answered it well. Each adds its list line.
    bool ReadEventsNumber();
    bool ReadOldestEvent();
    bool ReadEvent(int16_t i);
    // The last request got no answer at all (a silent or lost device), and
    // whether its port failed under it (the next request opens it again).
    bool NoAnswer = false;
    bool PortFailed = false;
    bool EraseEvents();

    // One step of the reading state machine.
    void ReadEventsStep();
    // Adds CurEvent as one list line and selects it.
    void FormatEvent();

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    bool BuildFrameHeader();
    bool Request(uint8_t cmd, int dataCount, uint8_t slot, int minByteCount);
    void SendReceive(uint8_t cmd);
    void TraceTxFrame() const;
    void InitEventTexts();
    void addLine(const QString &text);
    void endReading();
};

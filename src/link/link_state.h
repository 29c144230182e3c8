// Process-wide state of the device link: the port and link settings and the
// flags of the exchange that is running. Everything runs on the GUI thread,
// so these are plain variables.
#pragma once

#include <cstdint>

extern int16_t gModCom;      // link kind: 0 direct RS232, 1 HART modem
extern int32_t gPortCom;     // serial port number; below 1 means offline
extern int32_t gPortHandle;  // 0 while the port is open, -1 when closed
extern uint8_t gPolAdr;      // HART polling address 0..63
extern bool gOfflineDevice;  // the device was chosen offline
extern bool gCommOk;         // a device answer arrived within the time-out period
extern bool gCmdInCorso;     // a user command transaction is running
extern bool gRefreshInCorso; // a refresh exchange of the refresh list is running
extern bool gLogDownload;    // download trace switch (development builds)

// The thin layer between the device link and the port library: open the
// port in the chosen link mode, one send-and-receive exchange per link
// mode, close the port, list the ports present.
#pragma once

#include "platform/port_library.h"

#include <QString>
#include <QVariant>
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

// Opens port "COM"n in the link mode of gModCom (ESetupPortHart on the HART
// modem link, ESetupPort on RS232); the library's result, 0 = opened.
int32_t SetupPort(int32_t portNumber);

// Direct-link exchange. rx receives at most limit + 1 bytes (limit is
// limited to the buffer). Returns 1 when no byte was received, else the
// library's result; a port that failed (PortLost) or is not open
// (PortNotOpen) gives the library's result also without a byte, and
// clears gCommOk at once.
int32_t SendReceiveCom(std::span<const uint8_t> tx, int32_t txLen, std::span<uint8_t> rx, int32_t &rxCount,
                       int32_t limit);
// SendReceiveCom in its two steps, for a thread that exchanges on the port
// lent to it: ExchangeOnLine touches nothing the windows read and returns
// the library's result; SendReceiveComResult, on the application's thread,
// turns that result and the bytes received into SendReceiveCom's.
int32_t ExchangeOnLine(std::span<const uint8_t> tx, int32_t txLen, std::span<uint8_t> rx, int32_t &rxCount,
                       int32_t limit);
int32_t SendReceiveComResult(int32_t result, int32_t rxCount);
// When the request of the exchange this thread asked for at tick `called`
// went on the line (portRequestTick): after any wait for an earlier
// answer, and never before the call (an exchange refused before it
// reached the port).
uint32_t RequestTickSince(uint32_t called);
// HART-modem exchange; the mode number has no effect. gCommOk is False
// afterwards. Returns the library's result unchanged.
int32_t SendReceiveComHart(std::span<const uint8_t> tx, int32_t txLen, std::span<uint8_t> rx, int32_t &rxCount,
                           int32_t limit, int16_t mode);
// Closes the open port (nothing when none is open); returns 0.
int32_t ClosePort();
// No effect; returns 0.
int32_t NoOpTimes(int16_t &a, int16_t &b);
// Opens gPortCom and sets gPortHandle (0 open, -1 not); tells the packet
// object the port state. A failing set-up is reported in a message box,
// or only in the message log when showError is false (the link's own
// reopening while it recovers from a lost port: a box at every try would
// bury the user). It is said by its cause (PortNotOpenedWords, first letter
// upper-case), and a failure said already is not logged again by a quiet
// try until the port has opened or the cause changed.
void ApriPorta(bool showError = true);
// Why ApriPorta last failed to open gPortCom, in the words it said
// (PortNotOpenedWords, first letter upper-case); empty once the port has
// opened.
QString PortFailureSaid();

// Why port number port could not be opened, as the port library found it
// (why): "port COMn is gone from the PC (its adapter or cable was
// removed)", "port COMn is held by another program", "no permission to
// open port COMn", or, for a line setting refused or a cause not known,
// "Error on port characteristics setting (n)".
QString PortNotOpenedWords(int32_t port, PortOpenFailure why);

// Sets gPortCom up again after the library closed it (its device went
// away), without a word: a link that recovers tries once a second and says
// the loss itself. When it opens, gPortHandle is 0 and the packet object
// is told; when not, nothing changes. Whether it opened.
bool ReopenPortQuietly();

// The port numbers the library lists (at most 101).
std::vector<int> PortNumbersPresent();

// The port when the settings map it to a device path that is missing now
// (an adapter not plugged in, a simulator not started): it is not among
// the ports present, yet the user chose it. -1 otherwise.
int MissingMappedPort(int port, const std::vector<int> &present);
// The text after "COM"n of such a port in the port list.
inline const QString kPortMissingMark = QStringLiteral(" (not found)");

// Refreshes a port list control (a QComboBox or anything with its item
// operations): "COM"n with n as item data for each present port, then
// "NOPORT" with -1. The current port and the port kept (the one the user
// chose earlier), when mapped to a device that is missing, stay in the
// list in their places, marked "COM"n " (not found)", so that no other
// port is chosen in their stead without the user seeing it. A list that
// already holds exactly these items is left as it is, selection included;
// otherwise it is refilled, its first item selected and then the item
// whose data equals current, if any.
template <class ListControl>
void ListaPorte(ListControl &list, int16_t current, int16_t kept = -1)
{
    std::vector<int> ports = PortNumbersPresent();
    const std::vector<int> present = ports;
    std::vector<int> missing;
    for (int n : {int(current), int(kept)}) {
        if (MissingMappedPort(n, present) >= 1 && std::find(missing.begin(), missing.end(), n) == missing.end()) {
            missing.push_back(n);
            ports.insert(std::lower_bound(ports.begin(), ports.end(), n), n);
        }
    }
    auto text = [&missing](int n) {
        const bool gone = std::find(missing.begin(), missing.end(), n) != missing.end();
        return QStringLiteral("COM") + QString::number(n) + (gone ? kPortMissingMark : QString());
    };
    bool same = list.count() == int(ports.size()) + 1;
    for (int i = 0; same && i < int(ports.size()); ++i)
        same = list.itemData(i).toInt() == ports[size_t(i)] && list.itemText(i) == text(ports[size_t(i)]);
    if (same)
        same = list.itemData(int(ports.size())).toInt() == -1;
    if (same)
        return;
    list.clear();
    for (int n : ports)
        list.addItem(text(n), QVariant(n));
    list.addItem(QStringLiteral("NOPORT"), QVariant(-1));
    list.setCurrentIndex(0);
    for (int i = 0; i < list.count(); ++i) {
        if (list.itemData(i).toInt() == current) {
            list.setCurrentIndex(i);
            break;
        }
    }
}

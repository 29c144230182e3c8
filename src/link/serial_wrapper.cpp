#include "link/serial_wrapper.h"

#include "common/msg_box_mng.h"
#include "link/cls_packet.h"
#include "link/link_state.h"
#include "platform/port_library.h"

#include <algorithm>
#include <array>

int32_t SetupPort(int32_t portNumber)
{
    return gModCom == 1 ? ESetupPortHart(portNumber) : ESetupPort(portNumber);
}

static int32_t exchange(std::span<const uint8_t> tx, int32_t txLen, std::span<uint8_t> rx, int32_t &rxCount,
                        int32_t limit)
{
    rxCount = 0;
    if (rx.empty() || txLen < 0 || size_t(txLen) > tx.size())
        return PortBadArgument;
    limit = std::clamp<int32_t>(limit, 0, int32_t(rx.size()) - 1);
    int32_t count = 0;
    const int32_t r = ESendReceiveCom(tx.data(), txLen, rx.data(), &count, limit);
    rxCount = std::clamp<int32_t>(count, 0, limit + 1);
    return r;
}

int32_t SendReceiveCom(std::span<const uint8_t> tx, int32_t txLen, std::span<uint8_t> rx, int32_t &rxCount,
                       int32_t limit)
{
    const int32_t r = exchange(tx, txLen, rx, rxCount, limit);
    // A port that failed or is closed is not a silent device: its result
    // goes through, so that the link reopens the port.
    if (r == PortLost || r == PortNotOpen) {
        gCommOk = false; // the communication LED shows it at once
        return r;
    }
    return rxCount == 0 ? 1 : r;
}

int32_t SendReceiveComHart(std::span<const uint8_t> tx, int32_t txLen, std::span<uint8_t> rx, int32_t &rxCount,
                           int32_t limit, int16_t /*mode*/)
{
    const int32_t r = exchange(tx, txLen, rx, rxCount, limit);
    gCommOk = false;
    return r;
}

int32_t ClosePort()
{
    EClosePort();
    return 0;
}

int32_t NoOpTimes(int16_t &, int16_t &) { return 0; }

void ApriPorta(bool showError)
{
    gPortHandle = -1;
    if (gPortCom >= 1) {
        gPortHandle = SetupPort(gPortCom);
        if (gPortHandle != 0) {
            ClosePort();
            gPortHandle = -1;
            SegnalaErrore(QStringLiteral("Error on port characteristics setting (") + QString::number(gPortCom) +
                              QStringLiteral(")"),
                          16, QString(), false, false, showError);
        }
    }
    if (gPacket)
        gPacket->SetPortHandle(gPortHandle);
}

bool ReopenPortQuietly()
{
    ClosePort();
    if (SetupPort(gPortCom) != 0) {
        ClosePort();
        return false;
    }
    gPortHandle = 0;
    if (gPacket)
        gPacket->SetPortHandle(gPortHandle);
    return true;
}

std::vector<int> PortNumbersPresent()
{
    std::array<uint8_t, 101> buf{};
    int16_t count = 0;
    EPortList(buf.data(), &count);
    std::vector<int> ports;
    for (int i = 0; i < std::clamp<int>(count, 0, int(buf.size())); ++i)
        ports.push_back(buf[size_t(i)]);
    return ports;
}

int MissingMappedPort(int port, const std::vector<int> &present)
{
    if (port < 1 || port > 255 || std::find(present.begin(), present.end(), port) != present.end())
        return -1;
    return portDevicePath(port).isEmpty() ? -1 : port;
}

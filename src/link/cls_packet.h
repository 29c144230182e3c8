// The packet object: one HART request/answer exchange with the positioner.
// One exchange is always Prepare (request data), Complete (transmit frame),
// SendRec (send, receive, parse). Prepare clears the whole object first.
//
// Error values (GetError) and additional codes (GetErrorCode):
//   -1 no outcome yet, or the answer ended before its checksum
//    0 good answer, decoded
//    1 device response error (checksum good, response code neither 0 nor 8)
//    2 the port library reported its time-out result
//    4 the byte after the preambles is neither 0x06 nor 0x86
//    5 the answer carries another command than the request
//    6 the answer's byte count is above 200
//    7 checksum mismatch
//    8 the short address of the answer does not match the polling address
//    9 a run-time error inside Prepare or SendRec (code: the error number)
//   10 the port library returned another non-zero result (code: that result)
//   11 the port is not open (code 1)
#pragma once

#include "link/hart_frame_rec.h"

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class clsPacket {
public:
    clsPacket();

    // Public operations, in the order of the object's interface.
    void ClearAll();
    bool Prepare(int16_t cmd, int32_t param, const QString &data);
    void Complete(int16_t cmd, const QString &pollingaddress, bool flglongaddress);
    void SendRec(int16_t cmd, QString pollingaddress, bool flglongaddress);
    void ResetRequestLongAddress();
    void SetPortHandle(int32_t handle);
    int16_t GetError() const;
    int16_t GetErrorCode() const;
    int16_t GetCommand() const;
    int16_t GetResponseCode() const;
    int16_t GetDeviceStatus() const;
    QString GetResponseCodeMessage() const;
    bool IsResponseCodeEqualCmdNotImplemented() const;
    bool IsResponseCodeEqualCheckSumErr() const;
    // The last exchange failed at the port itself: the port failed while
    // sending or receiving (its device went away) or was found closed
    // (error 10 with the library's result 10 or 4).
    bool IsPortFailure() const;
    // The last exchange got no answer at all: the library's time-out (2),
    // an empty answer on the direct link (10 with code 1), a port failure,
    // or the port not open (11).
    bool IsNoAnswer() const;
    // Byte i (0..5) of the long address; i outside that range raises
    // run-time error 9.
    uint8_t GetReqLongAddressByte(int i) const;

    // HART packed ASCII. direction 0 packs the first length characters of
    // text into bytes from start (6 bits each) and returns the bytes made;
    // direction 1 unpacks length bytes from start into text and returns the
    // characters made. A length above 50 gives -1; packing a text shorter
    // than length gives -2 (nothing changed). More than 255 bits raise
    // run-time error 6; a byte outside the array raises run-time error 9.
    static int16_t PackAscii(uint8_t direction, uint8_t length, QString &text, uint8_t start, std::span<uint8_t> bytes);

    // What the answer decoder and the raw-frame windows read.
    const HartFrameRec &Rx() const { return rx_; }
    uint8_t ReqCount() const { return reqCount_; }
    const std::array<uint8_t, 51> &ReqData() const { return reqData_; }
    uint8_t TxLen() const { return txLen_; }
    const std::array<uint8_t, 101> &TxBuf() const { return txBuf_; }
    uint8_t NPreambleTx() const { return nPreambleTx_; }
    // The number of preambles that later requests carry, as the device asks
    // in its identity answer; kept within 5 to 20 so that every frame fits.
    void SetNPreambleTx(int n);
    int32_t PortHandle() const { return portHandle_; }

    static constexpr int kMinPreambles = 5;
    static constexpr int kMaxPreambles = 20;

private:
    void ResetRx();
    void AddByte(uint8_t b);
    void StoreLongAddress();
    void SetError(int16_t e) { rx_.ErrCode = e; }
    void SetErrorCode(int16_t c) { rx_.ErrSub = c; }
    void TraceSent() const;
    void TraceReceived() const;
    void AppendData(int cmd, int32_t param, const QString &data);
    void ParseAnswer(int16_t cmd, std::optional<uint8_t> pollingAddress, bool flglongaddress);
    void DumpReceived() const;

    uint8_t reqCount_ = 0;
    std::array<uint8_t, 51> reqData_{};
    uint8_t txLen_ = 0;
    std::array<uint8_t, 101> txBuf_{};
    std::array<uint8_t, 6> reqLongAddr_{};
    uint8_t nPreambleTx_ = 5;
    HartFrameRec rx_;
    int32_t portHandle_ = 0;
};

// The one packet object of the program: created by the start-up sequence,
// released by the exit routine (null before and after).
extern std::unique_ptr<clsPacket> gPacket;

// The text of a HART response code ("" for a code without a text).
QString ResponseCodeMessage(int code);

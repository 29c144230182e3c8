// Shared by the parts of the answer decoder: the copy of one answer that
// every branch reads from, and the branches themselves.
#pragma once

#include "link/ui/decode_response.h"

#include <QString>
#include <array>
#include <cstdint>
#include <span>

class clsPacket;
class frmMain;

// One answer as it arrived: command, byte count, data and the request's
// data bytes (command 33 reads its slots by the request). Taken before any
// branch runs, so a nested exchange cannot change it.
struct AnswerData {
    int16_t cmd = -1;
    int byteCount = 0;                // bytes of data received (0..200)
    std::array<uint8_t, 201> data{};  // 0 response code, 1 device status, 2.. payload
    int reqCount = 0;                 // request data bytes
    std::array<uint8_t, 51> reqData{};

    // True when the data bytes first..last all arrived.
    bool has(int last) const { return last >= 0 && last < byteCount; }
    uint8_t byte(int i) const { return has(i) ? data[size_t(i)] : 0; }
    // Big-endian numbers at a data index; the caller has checked has().
    int32_t u16(int i) const;
    int16_t s16(int i) const;
    double s32(int i) const;
    float single(int i) const;
    // The data bytes that arrived.
    std::span<const uint8_t> received() const { return std::span<const uint8_t>(data).first(size_t(byteCount)); }
};

// Unpacks count bytes of packed ASCII from data index start; empty unless
// the bytes arrived and gave 4 characters for every 3 bytes.
QString unpackText(const AnswerData &a, int start, int count);

// The serial number display (frmMain.LbSerialNumber, TCfg_Param(49),
// FrmCalibration.TSerialNr and LbSerialNr) for the number v.
void ShowSerialNumber(double v);
// The same for the device's own serial number (parameter 49) read from the
// device of that 24-bit identifier: identity answers of that device leave
// it shown, whatever the field's text looks like.
void ShowDeviceSerialNumber(double v, uint32_t deviceId);

// Branches by command.
void DecodeParamAnswer(clsPacket &packet, const AnswerData &a);       // 128..133, 135
void DecodeDynVarAnswer(const AnswerData &a);                          // 3
void DecodeDevVarAnswer(const AnswerData &a);                          // 33
void DecodeStatusAnswer(const AnswerData &a);                          // 48
void DecodeFastCaptureSample(const AnswerData &a);                     // 160

// Writes the text into frmMain.TCfg_Param(index) when the window has that
// element; an index without a field is left alone.
void SetCfgParamText(int16_t index, const QString &text);

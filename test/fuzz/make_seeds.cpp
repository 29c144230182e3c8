// Writes the seed corpus of each fuzz target into <folder>/<target>/, made
// by the tool's own writers (the test windows' off screen) and by the
// simulated positioner:
//   nmqz_fuzz_seeds test/fuzz/corpus
// The files are committed; run it again after a format change.
#include "common/cp1252.h"
#include "common/msg_box_mng.h"
#include "common/rtf_writer.h"
#include "common/ui/forms.h"
#include "graphs/graph_data_file.h"
#include "graphs/graph_test_sections.h"
#include "link/cls_packet.h"
#include "link/hart_frame_rec.h"
#include "params/config_file_data.h"
#include "platform/nm_conv.h"
#include "sim/sim_device.h"
#include "valvetests/step_gen.h"
#include "../valvetests/step_recording.h"
#include "valvetests/step_analysis.h"
#include "valvetests/step_section.h"
#include "valvetests/ui/frm_step_response.h"
#include "valvetests/ui/frm_test_freq.h"
#include "valvetests/ui/frm_valve_signature.h"
#include "valvetests/ui/test_module.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <array>
#include <bit>
#include <cstdio>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Set once by main before a seed function runs; writeSeed builds each path from it. A relative
// folder is resolved against the working directory.
QString outFolder;

// Creates the target's folder when needed and replaces a seed of the same name. Seeds whose names
// are no longer produced stay on disk, so a renamed seed leaves its old file behind. A failure
// ends the program with exit code 1, keeping the seeds already written.
void writeSeed(const char *target, const QString &name, const QByteArray &bytes)
{
    const QString dir = QDir(outFolder).filePath(QString::fromLatin1(target));
    QDir().mkpath(dir);
    QFile f(QDir(dir).filePath(name));
    // The result of mkpath is not looked at: a folder that could not be made shows up here as a
    // failed open. Comparing the count also catches a short write, not only the -1 of an error.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
}
void writeSeed(const char *target, const QString &name, const Bytes &bytes)
{
    writeSeed(target, name, QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
}

// The request the tool sends for cmd, and the simulated device's answer.
Bytes exchange(sim::SimDevice &device, int16_t cmd, int32_t param, const QString &data, bool longFrame = false)
{
    // Prepare has to come before Complete, which finishes the frame and alone takes the choice of
    // a long address. The device keeps state between calls, such as an injected fault, so the
    // order of exchanges can matter to the answers.
    clsPacket p;
    p.Prepare(cmd, param, data);
    p.Complete(cmd, QStringLiteral("0"), longFrame);
    return device.feed(p.TxBuf().data(), p.TxLen());
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes r;
    for (const Bytes &p : parts)
        r.insert(r.end(), p.begin(), p.end());
    return r;
}

// One request for the simulated device. The name becomes the seed's file name, so it must be
// unique in the list; data stays empty for requests that send no value.
struct Exchange {
    const char *name;
    int16_t cmd;
    int32_t param;
    QString data;
};

// Used for both the frame and the decoder seeds: a new entry gives one frame_parser file and, for
// each device family whose answer parses, one answer_decoder file.
const std::vector<Exchange> &exchanges()
{
    static const std::vector<Exchange> list{
        {"identity", 0, 0, {}},
        {"dynamic_variables", 3, 0, {}},
        {"polling_address", 7, 0, {}},
        {"message", 12, 0, {}},
        {"tag_descriptor_date", 13, 0, {}},
        {"device_variables_0", 33, 0, {}},
        {"device_variables_3", 33, 3, {}},
        {"device_variables_6", 33, 6, {}},
        {"status", 48, 0, {}},
        {"assignment", 50, 0, {}},
        {"read_single_17", 129, 17, {}},
        {"read_long_1", 131, 1, {}},
        {"read_byte_109", 133, 109, {}},
        {"read_text_165", 135, 165, {}},
        {"write_single_17", 128, 17, QStringLiteral("2.5")},
        {"write_long_1", 130, 1, QStringLiteral("1200")},
        {"write_byte_109", 132, 109, QStringLiteral("1")},
        {"read_status_word_173", 131, 173, {}},
    };
    return list;
}

// Each seed is three header bytes followed by the raw answer. The first is the command asked for,
// so read_single_17 starts with 129, 0, 0; the second is 0 except in the long address and modem
// seeds.
void frameSeeds()
{
    // One device answers the whole table in order, the write commands included, so moving an entry
    // may alter the bytes of later seeds.
    sim::SimDevice device(sim::Family::QZ, QStringLiteral("QZN_2.4.000 H"));
    for (const Exchange &e : exchanges()) {
        const Bytes answer = exchange(device, e.cmd, e.param, e.data);
        writeSeed("frame_parser", QString::fromLatin1(e.name), concat({{uint8_t(e.cmd), 0, 0}, answer}));
    }
    const Bytes longAnswer = exchange(device, 0, 0, {}, true);
    writeSeed("frame_parser", QStringLiteral("identity_long_address"), concat({{0, 1, 0}, longAnswer}));
    // The device misbehaving.
    const struct {
        const char *name;
        sim::SimFault fault;
    } faults[] = {
        {"bad_checksum", {sim::SimFault::BadChecksum}},
        {"other_command", {sim::SimFault::OtherCommand}},
        {"not_implemented", {sim::SimFault::ResponseCode, 64}},
        {"busy", {sim::SimFault::Busy}},
        {"cut_frame", {sim::SimFault::CutFrame}},
    };
    for (const auto &f : faults) {
        // Injected again ahead of every exchange, so each file pairs one fault with one answer to
        // the same command 3.
        device.injectFault(f.fault);
        const Bytes answer = exchange(device, 3, 0, {});
        writeSeed("frame_parser", QString::fromLatin1(f.name), concat({{3, 0, 0}, answer}));
    }
    // A time-out with half a frame on the HART modem link.
    const Bytes half = exchange(device, 12, 0, {});
    // The second header byte is 2 + 8 = 10 here. The half is rounded down: an answer of 25 bytes
    // would leave 12.
    writeSeed("frame_parser", QStringLiteral("modem_timeout"),
              concat({{12, 2 | (1 << 3), 0}, Bytes(half.begin(), half.begin() + long(half.size() / 2))}));
}

// Turns parsed answers into answer_decoder inputs for both families. Unlike the frame seeds, these
// hold the data of a frame already taken apart, with the family as a prefix of the file name.
void decoderSeeds()
{
    for (const sim::Family family : {sim::Family::QZ, sim::Family::QZM}) {
        const bool qzm = family == sim::Family::QZM;
        sim::SimDevice device(family, qzm ? QStringLiteral("QZM_2.3.003") : QStringLiteral("QZN_2.4.000 H"));
        double now = 0;
        // The device reads its time from now by reference, so adding to now moves simulated time
        // forward without waiting. The variable must stay in scope for as long as the device is
        // used.
        device.setClock([&now] { return now; });
        auto seed = [&](const QString &name, int16_t cmd, int32_t param, const Bytes &answer) {
            HartFrameRec rec;
            // An answer longer than the receive buffer is cut to fit, and RxCount is set to the
            // number of bytes really copied, so that the parser sees no more than that.
            const size_t n = std::min<size_t>(answer.size(), rec.RxBuf.size());
            std::copy(answer.begin(), answer.begin() + long(n), rec.RxBuf.begin());
            rec.RxCount = int32_t(n);
            ParseFrameRx(rec, cmd);
            // Two data bytes are the minimum, because Data[0] and Data[1] are read below and the
            // copy starts at index 2. An answer that does not qualify is skipped silently, so a
            // table entry may have no file.
            if (rec.ErrCode != 0 || rec.ByteCount < 2)
                return;
            // Layout: command, parameter high byte first, 1 if Data[0] is 8 or else 0, Data[1],
            // then the remaining data. With command 129, parameter 17 and data 8, 3, 10, 20 the
            // seed is 129, 0, 17, 1, 3, 10, 20.
            Bytes s{uint8_t(cmd), uint8_t(param >> 8), uint8_t(param), uint8_t(rec.Data[0] == 8 ? 1 : 0), rec.Data[1]};
            s.insert(s.end(), rec.Data.begin() + 2, rec.Data.begin() + rec.ByteCount);
            writeSeed("answer_decoder", (qzm ? QStringLiteral("qzm_") : QStringLiteral("qz_")) + name, s);
        };
        for (const Exchange &e : exchanges())
            seed(QString::fromLatin1(e.name), e.cmd, e.param, exchange(device, e.cmd, e.param, e.data));
        // Parameter reads of further kinds of values.
        for (const int code : {60, 61, 77, 81, 147, 156, 164, 180, 191, 193, 198, 203, 207})
            for (const int16_t cmd : {129, 131, 133})
                seed(QStringLiteral("read_%1_%2").arg(cmd).arg(code), cmd, code, exchange(device, cmd, code, {}));
        // The clock and a fast-capture sample.
        // The clock (not simulated): 14/12/2026 12:00:00 in units of 1/32 ms.
        Bytes clock{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x80, 90, 9, 0, 0, 14, 12, 126, 0x52, 0x65, 0xC0, 0x00};
        // The check byte is the XOR of everything after the five 0xFF bytes, here 0x5E. In the
        // frame 9 counts the bytes that follow it, 126 is 2026 less 1900, and 0x5265C000 / 32 is
        // 43,200,000 ms, which is noon. Changing a byte needs no other edit, but adding one
        // changes the count.
        uint8_t x = 0;
        for (size_t i = 5; i < clock.size(); ++i)
            x ^= clock[i];
        clock.push_back(x);
        seed(QStringLiteral("clock"), 90, 0, clock);
        // The answer to this request is dropped; what matters is the output the device produces by
        // itself once time has moved on, which takeOutput collects. No output means no seed.
        exchange(device, 150, 0, QStringLiteral("1"));
        now += 100;
        const Bytes stream = device.takeOutput();
        if (!stream.empty())
            seed(QStringLiteral("fast_capture"), 160, 0, stream);
    }
}

void configSeeds()
{
    ConfigFileValues v;
    // Each field gets a value of its own, such as 10.5 for field 7 and 25.5 for field 17.
    for (const int i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 17, 31, 40, 46, 75})
        v.fields[int16_t(i)] = QString::number(1.5 * i);
    v.checks[23] = 1;
    v.checks[45] = 0;
    v.lists[26] = CfgCodeText{2, QStringLiteral("Linear")};
    v.lists[48] = CfgCodeText{0, QStringLiteral("Direct")};
    // Sixteen evenly spaced points from 0 to 100: point 3 is 20, point 15 is 100.
    for (int k = 0; k < 16; ++k)
        v.curve[size_t(k)] = 100.0 * k / 15.0;
    v.masks = {std::optional<int32_t>(5), std::optional<int32_t>(65536)};
    v.digOutLimits = {QStringLiteral("10.00"), QStringLiteral("90.00"), QStringLiteral("2.5")};
    v.options[81] = CfgCodeText{1, QStringLiteral("Single effect")};
    v.actSize = CfgCodeText{3, QStringLiteral("Medium")};
    v.fourMaPosition = CfgCodeText{0, QStringLiteral("Closed")};
    v.stability = QStringLiteral("4");
    v.qExit100 = 1;
    v.tQuickExit100 = QStringLiteral("99.5");
    v.pressureFallBack = 2;
    v.pressureSSD = 0;
    for (const int32_t code : CfgCalibrationCodes())
        v.calib[code] = QString::number(code * 10);
    v.dynOffMap = 1;
    v.actType = 1;
    v.verSwStr = QStringLiteral("QZN_2.4.000 H");
    // Every line ends in CR LF, the last one too, and the text is encoded as Windows-1252, as the
    // reader expects.
    auto file = [](const QStringList &lines) {
        QString t;
        for (const QString &l : lines)
            t += l + QStringLiteral("\r\n");
        return toCp1252(t);
    };
    writeSeed("qzk_reader", QStringLiteral("qz_full"), file(BuildConfigFileLines(v)));
    // The QZM file starts from the QZ values: only the lines from here to the write differ, and
    // everything else carries over. The QZ file must therefore be written first.
    v.calib[203] = QStringLiteral("12");
    v.calib[206] = QStringLiteral("-3.5");
    v.boardType = 2;
    v.dynOffMap.reset();
    v.verSwStr = QStringLiteral("QZM_2.3.003");
    writeSeed("qzk_reader", QStringLiteral("qzm_full"), file(BuildConfigFileLines(v)));
    ConfigFileValues small;
    // A decimal comma, in a file that sets just two values.
    small.fields[0] = QStringLiteral("2,5");
    small.actType = 2;
    writeSeed("qzk_reader", QStringLiteral("small"), file(BuildConfigFileLines(small)));
}

void iniSeeds()
{
    writeSeed("ini_reader", QStringLiteral("defaults"), QByteArray("#npgraph=30000\r\n#tgraph232=2\r\n#tgraphhart=11\r\n"));
    // Covers a number followed by other text and a number with a fraction.
    writeSeed("ini_reader", QStringLiteral("values"), QByteArray("#npgraph=1000\r\n#tgraph232=5 fast\r\n#tgraphhart=2.5\r\n"));
}

void packedSeeds()
{
    // Pack: flags 0, length, start, array size, text.
    writeSeed("packed_ascii", QStringLiteral("pack_tag"), QByteArray("\x00\x08\x00\x08VALVE1  ", 12));
    // The header's size is given explicitly because it begins with a zero byte, where a plain C
    // string would end. It asks for 32 characters, which pack into 32 * 6 / 8 = 24 bytes, at
    // indexes 2 to 25 of a 32-byte array.
    writeSeed("packed_ascii", QStringLiteral("pack_message"),
              QByteArray("\x00\x20\x02\x20", 4) + QByteArray("SIMULATED POSITIONER            "));
    // Unpack: flags 1, length, start, array size, bytes (the device's).
    const Bytes tag = sim::packAscii(QStringLiteral("VALVE1"), 8);
    // When unpacking, the length counts packed bytes, not characters: 6 bytes give 6 * 8 / 6 = 8
    // characters.
    writeSeed("packed_ascii", QStringLiteral("unpack_tag"), concat({{1, 6, 0, uint8_t(tag.size())}, tag}));
    const Bytes desc = sim::packAscii(QStringLiteral("NMQZ SIMULATOR"), 16);
    // The two zero bytes fill the array up to start index 2, and the array size counts them as
    // well. The 12 packed bytes unpack to 16 characters.
    writeSeed("packed_ascii", QStringLiteral("unpack_descriptor"), concat({{1, 12, 2, uint8_t(desc.size() + 2), 0, 0}, desc}));
}

void conversionSeeds()
{
    // Builds a fixed layout of 33 bytes: 4 for the float, 1 for the span, 8 for the double, 12 for
    // the six date parts and 8 for the serial.
    auto seed = [](const QString &name, float f, uint8_t span, double d, std::array<int16_t, 6> date, double serial) {
        std::array<uint8_t, 4> b{};
        getBytesSingleIeeeINV(f, b);
        Bytes s(b.begin(), b.end());
        s.push_back(span);
        const uint64_t db = std::bit_cast<uint64_t>(d);
        // Shifting the bits out, highest byte first, gives the same file whatever the byte order
        // of the machine: 1200.5 starts 0x40, 0x92, 0xC2.
        for (int k = 7; k >= 0; --k)
            s.push_back(uint8_t(db >> (8 * k)));
        for (int16_t p : date) {
            // Two bytes a part, high byte first: 2026 becomes 7, 234.
            s.push_back(uint8_t(uint16_t(p) >> 8));
            s.push_back(uint8_t(p));
        }
        const uint64_t sb = std::bit_cast<uint64_t>(serial);
        for (int k = 7; k >= 0; --k)
            s.push_back(uint8_t(sb >> (8 * k)));
        writeSeed("conversions", name, s);
    };
    double serial = 0;
    DT2DTSerial(14, 12, 2026, 13, 0, 0, serial);
    seed(QStringLiteral("position_and_today"), 45.5f, 4, 1200.5, {14, 12, 2026, 13, 0, 0}, serial);
    // Overwrites the serial of the seed before, so each conversion must stay directly ahead of the
    // seed that uses it.
    DT2DaySerial(14, 12, 2026, 13, 0, 0, serial);
    seed(QStringLiteral("day_serial_today"), 12.25f, 2, -7.5, {1, 1, 2000, 0, 0, 0}, serial);
    seed(QStringLiteral("negative_and_epoch"), -1.0f, 1, -2147483648.0, {30, 12, 1899, 0, 0, 0}, -0.25);
    // Date and time parts beyond their ranges (month 13, hour 25, minute 61), a value halfway
    // between two integers, and a serial just short of the next midnight.
    seed(QStringLiteral("rollover"), 0.0f, 0, 2.5, {31, 13, 2000, 25, 61, 61}, 36526.999999);
}

void versionSeeds()
{
    const char *texts[] = {"QZN_2.4.000 H", "QZM_2.3.003", "MZ_2.2.011 DEBUG", "PZW_1.0.0", "PZ_1.9.1",
                           "QZ_1.8.5", "QZN_2.5.001", "  QZ_3.0.000  ", ""};
    // Files are numbered by position, so a text inserted in the middle renames those after it; add
    // new ones at the end.
    int k = 0;
    for (const char *t : texts)
        writeSeed("version_text", QStringLiteral("text_%1").arg(k++), QByteArray("\x28\x03", 2) + QByteArray(t));
}

void rtfSeeds()
{
    // Low byte first, the order in which Input::restUtf16 reads units back: the euro sign U+20AC
    // becomes 0xAC, 0x20. A character above U+FFFF takes two units, so four bytes.
    auto utf16 = [](const QString &s) {
        QByteArray b;
        for (QChar c : s) {
            b.append(char(c.unicode() & 0xFF));
            b.append(char(c.unicode() >> 8));
        }
        return b;
    };
    // U+FFFF is a noncharacter in Unicode, so it can part the pieces without clashing with
    // ordinary text.
    const QString sep(QChar(char16_t(0xFFFF)));
    // The third piece holds braces and a backslash, which have a meaning of their own in RTF, and
    // the last a line break and a tab.
    writeSeed("rtf_writer", QStringLiteral("report"),
              utf16(QStringLiteral("Diagnostic report") + sep + QStringLiteral("TRAVEL CONTROL") + sep +
                    QStringLiteral("TAG}{\\b") + sep + QStringLiteral("Line one\nLine two\ttab")));
    writeSeed("rtf_writer", QStringLiteral("characters"),
              utf16(QString::fromUtf8("Caf\xc3\xa8 \xe2\x82\xac 3\xc2\xb0") + sep + QString::fromUtf8("\xf0\x9f\x98\x80 \xe2\x89\xa0") +
                    sep + QStringLiteral("\\par 1")));
}

void stepSectionSeeds()
{
    // A graph data file's key lines around the section, and one sample.
    auto file = [](const QString &type, const StepSection &s) {
        QStringList l{QStringLiteral("#NMVER NMQZ 1.0.0"), QStringLiteral("#IDDEVICE= 5"), QStringLiteral("#START_DESC"),
                      QStringLiteral("#END_DESC"), QStringLiteral("#TESTTYPE= ") + type};
        l << stepSectionLines(s) << QStringLiteral("#DEADBAND= 0.50") << QStringLiteral(" 0  5000 -200  6000  3000  1000  0 ");
        return l.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
    };
    // Two steps need three rows: the first row is the starting position and has "--" where the
    // others have a speed limit.
    StepSection example;
    example.nSteps = QStringLiteral("2");
    example.vLim = QStringLiteral("1.00");
    example.cTime = QStringLiteral("5.00");
    example.rows = {{QStringLiteral("10.00"), QStringLiteral("--"), QStringLiteral("5.00")},
                    {QStringLiteral("50.00"), QStringLiteral("1.00"), QStringLiteral("5.00")},
                    {QStringLiteral("90.00"), QStringLiteral("1.00"), QStringLiteral("5.00")}};
    writeSeed("step_section", QStringLiteral("example"), file(QStringLiteral("1"), example));
    writeSeed("step_section", QStringLiteral("other_test_type"), file(QStringLiteral("2"), example));
    // Ten steps up and down as a regional (",") system writes them.
    StepSection upDown;
    upDown.nSteps = QStringLiteral("10");
    upDown.vLim = QStringLiteral("2,50");
    upDown.cTime = QStringLiteral("7,25");
    upDown.goBack = true;
    // QString::number writes a point whatever the locale, so the comma is put in afterwards: 12.5
    // becomes "12,50". The row list is still empty for the first target, which is how that row
    // gets its "--".
    for (float t : StepGenTargets(10, 0, 100, true))
        upDown.rows.push_back({QString::number(double(t), 'f', 2).replace(u'.', u','),
                               upDown.rows.empty() ? QStringLiteral("--") : upDown.vLim, upDown.cTime});
    writeSeed("step_section", QStringLiteral("comma_up_down"), file(QStringLiteral("1"), upDown));
}

void stepAnalysisSeeds()
{
    // Step tests as the step window saves them: the step section and a
    // recording of a simulated valve (time, actual and requested position).
    auto seed = [](const QString &name, const std::vector<float> &targets, const steprec::ValveModel &valve,
                   int16_t transferCurve) {
        StepSection s;
        // The first target is the starting position, not a step: 10, 50, 90 gives 2.
        s.nSteps = QString::number(targets.size() - 1);
        s.vLim = QStringLiteral("0.00");
        s.cTime = QStringLiteral("3.00");
        std::vector<steprec::Plateau> plateaus;
        // Rows and plateaus are filled together so that the section describes the very steps that
        // are simulated. The plateau's 3000 is the 3.00 of cTime in thousandths; change both
        // together.
        for (float t : targets) {
            const QString v = QString::number(double(t), 'f', 2);
            s.rows.push_back({v, s.rows.empty() ? QStringLiteral("--") : QStringLiteral("0.00"), s.cTime});
            plateaus.push_back({StepTargetCode(t), 3000});
        }
        // The section is captured by value because the registered function outlives this call.
        // Registering comes before graphFileLines, which obtains the section's lines through the
        // registry.
        registerStepSection([s] { return s; }, nullptr);
        GraphFileData d;
        d.nmVersion = QStringLiteral("NMQZ 1.0.0");
        // Must match the interval given to makeSamples below.
        d.timeInterval = 50;
        d.deadBand = 50;
        d.limSup = 10000;
        d.transferCurve = transferCurve;
        for (const steprec::Sample &x : steprec::makeSamples(plateaus, valve, 50)) {
            // Ten values and one colour make a sample; the two lists must grow in step.
            d.values.insert(d.values.end(), {x.t, x.act, x.req, 6000, 3000, 50, 0, 0, 0, 0});
            d.colours.push_back(0);
        }
        writeSeed("step_analysis", name,
                  toCp1252(graphFileLines(d, TestStepResponse).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    };
    seed(QStringLiteral("first_order"), {10, 50, 90}, steprec::ValveModel{}, 0);
    steprec::ValveModel underdamped;
    // A damping ratio below 1 makes the simulated valve overshoot and swing before it settles.
    underdamped.zeta = 0.3;
    underdamped.wn = 8;
    seed(QStringLiteral("underdamped_up_down"), {0, 25, 50, 25, 0}, underdamped, 0);
    seed(QStringLiteral("not_linear"), {10, 50}, steprec::ValveModel{}, 3);
}

// The message box object lives until the function ends, so a box raised by a window is answered by
// script instead of waiting for a user who cannot see it.
void testSectionSeeds()
{
    // The windows write their sections into graph data files of a few
    // samples, through the section registry as a saved test does.
    ScriptedMsgBox boxes;
    InstallTest();
    // The texts are set in the windows themselves, since the sections are made from the windows'
    // contents when the files are written further down.
    FrmValveSignature &vs = form<FrmValveSignature>();
    vs.TIStart->setText(QStringLiteral("10"));
    vs.TIEnd->setText(QStringLiteral("90"));
    vs.TVelLimit->setText(QStringLiteral("5"));
    FrmTestFreq &wave = form<FrmTestFreq>();
    wave.TFreq->setText(QStringLiteral("0.5"));
    wave.TAmpiezza->setText(QStringLiteral("20"));
    wave.TNrCicli->setText(QStringLiteral("3"));
    wave.TOffset->setText(QStringLiteral("50"));
    wave.TStartTime->setText(QStringLiteral("2"));
    const QStringList steps{QStringLiteral("#TESTTYPE= 1"), QStringLiteral("#NSTEPS= 2"), QStringLiteral("#VLIM= 1.00"),
                            QStringLiteral("#CTIME= 5.00"), QStringLiteral("#GOBACK= 1"),
                            QStringLiteral("#STEP= 0 10.00 -- 5.00"), QStringLiteral("#STEP= 1 50.00 1.00 5.00"),
                            QStringLiteral("#STEP= 2 10.00 1.00 5.00")};
    // Fills the step window by loading section lines, the way a saved test is read, rather than
    // field by field.
    form<FrmStepResponse>().CaricaDatiTest(steps);

    auto file = [](const QStringList &lines) { return toCp1252(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")); };
    GraphFileData d;
    d.nmVersion = QStringLiteral("NMQZ 1.0.0");
    d.timeInterval = 100;
    d.startDateTime = 44166.25;
    d.endDateTime = 44166.26;
    d.tag = QStringLiteral("VALVE1");
    d.deadBand = 50;
    d.limSup = 10000;
    for (int k = 0; k < 4; ++k) {
        // Samples lie 100 apart, like timeInterval, with the request 20 above the position: the
        // third is 200, 2000, 2020.
        const int32_t pos = 1000 * k;
        d.values.insert(d.values.end(), {100 * k, pos, pos + 20, 6000, 3000, 50, 0, 0, 0, 0});
        d.colours.push_back(0);
    }
    writeSeed("test_sections", QStringLiteral("valve_signature"), file(graphFileLines(d, TestValveSignature)));
    writeSeed("test_sections", QStringLiteral("wave"), file(graphFileLines(d, TestWave)));
    writeSeed("test_sections", QStringLiteral("step_response"), file(graphFileLines(d, TestStepResponse)));
    // A copy, so that d keeps its family for the plain graph written last.
    GraphFileData qzm = d;
    qzm.family = FamilyQZM;
    writeSeed("test_sections", QStringLiteral("qzm_wave"), file(graphFileLines(qzm, TestWave)));
    // Sections of two tests one after the other, and a plain graph.
    QStringList both;
    // Only the section lines go into this seed, without the graph file's header lines or samples.
    ScriviDatiTest(TestWave, both);
    ScriviDatiTest(TestValveSignature, both);
    writeSeed("test_sections", QStringLiteral("two_sections"), file(both));
    writeSeed("test_sections", QStringLiteral("plain_graph"), file(graphFileLines(d, TestNone)));
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while the application object is constructed, so this must come
    // first; it lets the windows work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Checked after QApplication, which takes the options it recognises out of argc and argv.
    // Wrong usage returns 2, which differs from the 1 of a failed write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: nmqz_fuzz_seeds <corpus folder>\n");
        return 2;
    }
    outFolder = QString::fromLocal8Bit(argv[1]);
    frameSeeds();
    decoderSeeds();
    configSeeds();
    iniSeeds();
    packedSeeds();
    conversionSeeds();
    versionSeeds();
    rtfSeeds();
    stepSectionSeeds();
    stepAnalysisSeeds();
    testSectionSeeds();
    return 0;
}

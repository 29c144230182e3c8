// Every command of many exchanges on a line whose timing misbehaves: an
// answer delivered in two pieces far apart, an answer that comes whole but
// late, an answer so late that it arrives while the tool awaits the answer
// to another request, an answer lost. The simulated positioner runs
// in-process on a line paced to the link's speed, with the line's time on a
// simulated clock, so a modem download takes its minute of line time and no
// more than a few seconds of the test's. Whatever the line does, the
// command ends as a clean run of it does, or says what it could not read;
// no answer is ever taken for another request (the device's own record of
// which request each of its answers answered is the judge); and an answer
// to another request is passed over, not a reason to ask again: no request
// is asked more often than in a clean run but the one whose answer the
// line spoiled and the one sent after it.
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "common/ui/frm_ok.h"
#include "device/ui/frm_dig_outs_cfg.h"
#include "device/ui/frm_remote_events.h"
#include "device/ui/frm_table.h"
#include "link/cls_packet.h"
#include "link/link_hooks.h"
#include "link/ui/download.h"
#include "mainwin/ui/startup_fixture.h"
#include "mainwin/ui/ui_state.h"
#include "params/option_texts.h"
#include "params/par_table.h"
#include "params/password_level.h"
#include "params/ui/config_file.h"
#include "sim/sim_event_log.h"
#include "test_support.h"

#include <QFile>
#include <QListWidget>
#include <QLocale>

#include <map>

namespace {

struct MatchLine {
    const char *name;
    int mode; // 0 RS232, 1 HART modem
    int baud, turnaroundMs;
    // An answer this late arrives after the tool has stopped waiting for
    // it, during the first-byte wait of the request sent next (past the
    // overall bound of 600 ms on the direct link, 3000 ms on the modem).
    int displacingDelayMs;
};

// What a command leaves behind: its own result and what it read or wrote.
struct Outcome {
    bool ok = false;
    QString state;
    bool operator==(const Outcome &o) const { return ok == o.ok && state == o.state; }
};

class AnswerMatchTest : public StartupFixture, public ::testing::WithParamInterface<MatchLine> {
protected:
    double lineMs = 0; // the simulated clock
    // Answers the tool decoded for a request that the device's record
    // says they do not answer.
    QStringList misread;

    void SetUp() override
    {
        StartupFixture::SetUp();
        // A QZM, so that the device event log is there too.
        device = std::make_shared<sim::SimDevice>(sim::Family::QZM, QStringLiteral("MZN_2.4.000 H"));
        port->restartDevice(device);
        device->setClock([this] { return lineMs; });
        device->eventLog->preload(3, sim::sampleEvents(6));
        port->spend = [this](int ms) { lineMs += ms; };
    }

    void start()
    {
        const MatchLine line = GetParam();
        QLocale::setDefault(QLocale::c());
        port->pace = sim::WirePace{line.baud, line.turnaroundMs};
        device->setByte(47, 3);    // user curve
        device->setServiceMode(1); // not In Service
        // Parameter 30 holds bytes 0xFF in its answer, which a receiver
        // that meets the answer's second piece on its own takes for
        // preambles.
        device->setLong(GetParCode(30), -1);
        linkSteps = {confirm(1, line.mode)};
        ASSERT_TRUE(Main());
        frmMain &m = form<frmMain>();
        m.TimerRefresh->stop();
        gPasswordLevel = 1;
        SetStatoInterfaccia(GetCmbCfgParamValue(18), 1);
        // Every answer the decoder takes is held against the device's
        // record of the request it answered.
        auto decode = linkHooks().decodeResponse;
        linkHooks().decodeResponse = [this, decode](clsPacket &p) {
            const QString why = sim::answerMismatch(device->answersSent, p.TxBuf().data(), p.TxLen(),
                                                    p.Rx().RxBuf.data(), p.Rx().RxCount);
            if (!why.isEmpty())
                misread << why;
            if (decode)
                decode(p);
        };
    }

    // The answer to the nth request the command sends (1 first) misbehaves.
    // Returns that request's index in the device's record.
    size_t faultRequest(int nth, sim::SimFault fault)
    {
        const size_t at = device->requests.size() + size_t(nth);
        device->tick = [at, fault, armed = true](sim::SimDevice &d) mutable {
            if (armed && d.requests.size() + 1 >= at) {
                armed = false;
                d.injectFault(fault);
            }
        };
        return at - 1;
    }

    // A request as the device received it: its command and data.
    using RequestKey = std::pair<int, std::vector<uint8_t>>;
    static RequestKey key(const sim::SimRequest &r) { return {r.command, r.data}; }

    // How often the device received each request from its index from on.
    std::map<RequestKey, int> requestsSince(size_t from) const
    {
        std::map<RequestKey, int> n;
        for (size_t i = from; i < device->requests.size(); ++i)
            ++n[key(device->requests[i])];
        return n;
    }

    // The requests received from index from on more often than in a clean
    // run, but for those a spoiled answer at index spoiledAt may cost: that
    // request, the one sent after it (the device sends its answer only
    // once it has sent the late one) and the identification that follows
    // a time-out on the modem.
    QStringList askedAgain(size_t from, const std::map<RequestKey, int> &clean, size_t spoiledAt) const
    {
        const RequestKey spoiled = key(device->requests[spoiledAt]);
        RequestKey next{-1, {}};
        for (size_t i = spoiledAt + 1; i < device->requests.size() && next.first < 0; ++i)
            if (device->requests[i].command != 0 && key(device->requests[i]) != spoiled)
                next = key(device->requests[i]);
        QStringList out;
        for (const auto &[request, n] : requestsSince(from)) {
            const auto inClean = clean.find(request);
            const int more = n - (inClean == clean.end() ? 0 : inClean->second);
            if (more > 0 && request.first != 0 && request != spoiled && request != next)
                out << QStringLiteral("command %1 data %2 asked %3 more times")
                           .arg(request.first)
                           .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(request.second.data()),
                                                               qsizetype(request.second.size()))
                                                        .toHex()))
                           .arg(more);
        }
        return out;
    }

    // Lets what the line still holds arrive and be dropped, so that the
    // next command starts on a quiet line.
    void settle()
    {
        device->tick = nullptr;
        device->clearFaults();
        port->spend(5000);
    }

public:
    QString configText()
    {
        const QString file = tempPath(QStringLiteral("state.qzk"));
        EXPECT_TRUE(SalvaParametriQZ(file));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromLatin1(f.readAll());
    }

    QString deviceStore() const
    {
        QStringList out;
        for (const auto &[code, p] : device->paramStore())
            out << QStringLiteral("%1:%2:%3:%4:%5")
                       .arg(code)
                       .arg(int(p.kind))
                       .arg(double(p.single))
                       .arg(p.integer)
                       .arg(p.text);
        return out.join(QLatin1Char('|'));
    }
};

struct Command {
    const char *name;
    int faulted; // the request whose answer misbehaves (0: that of parameter 30)
    std::function<Outcome(AnswerMatchTest &)> run;
};

struct MatchFault {
    const char *name;
    sim::SimFault fault;
};

// The same lines as a clean run's, or in place of one the line that says
// it was not read (the event log reads each event once: an answer that
// came cut is reported as "Lettura evento  N Fallita" and the reading
// goes on).
bool sameOrNamesWhatFailed(const QString &faulty, const QString &clean)
{
    const QStringList f = faulty.split(QLatin1Char('\n'));
    const QStringList c = clean.split(QLatin1Char('\n'));
    if (f.size() != c.size())
        return false;
    for (int i = 0; i < f.size(); ++i)
        if (f[i] != c[i] && !f[i].startsWith(QStringLiteral("Lettura evento ")))
            return false;
    return true;
}

// Whether a request reads or writes the parameter of a program index.
bool isParameterRequest(const sim::SimRequest &r, int index)
{
    return r.command >= 128 && r.command <= 135 && r.data.size() >= 2 && (r.data[0] << 8 | r.data[1]) == GetParCode(index);
}

sim::SimFault lineFault(sim::SimFault::Kind kind, double delayMs)
{
    sim::SimFault f;
    f.kind = kind;
    f.count = 1;
    f.delayMs = delayMs;
    return f;
}

TEST_P(AnswerMatchTest, EveryMultiExchangeCommandEndsAsACleanRunWhateverTheLineDoes)
{
    ScriptedMsgBox boxes;
    start();
    const Command commands[] = {
        {"download", 0,
         [](AnswerMatchTest &t) {
             Outcome o;
             o.ok = DownloadConfigurazione(0).ok();
             o.state = form<frmOK>().LblStato->text() + QLatin1Char('\n') + t.configText();
             return o;
         }},
        {"upload", 30,
         [](AnswerMatchTest &t) {
             Outcome o;
             o.ok = UploadConfigurazione(0);
             o.state = form<frmOK>().LblStato->text() + QLatin1Char('\n') + t.deviceStore();
             return o;
         }},
        {"curve send", 5,
         [](AnswerMatchTest &t) {
             form<frmMain>().CmdTranFuncCurve_Click();
             FrmTable &w = form<FrmTable>();
             w.CmdInvia_Click();
             return Outcome{true, w.LbDialog->text() + QLatin1Char('\n') + t.deviceStore()};
         }},
        {"digital outputs", 2,
         [](AnswerMatchTest &t) {
             form<frmMain>().CmdDigitalOutputs_Click();
             FrmDigOutsCfg &w = form<FrmDigOutsCfg>();
             w.bModificato = true;
             w.CmdInvia_Click();
             return Outcome{true, t.deviceStore()};
         }},
        {"event log", 4,
         [](AnswerMatchTest &) {
             FrmRemoteEvents &w = form<FrmRemoteEvents>();
             w.RefreshEvents();
             for (int n = 0; n < 200 && w.ReadState != 0; ++n)
                 w.TimerProc_Timer();
             QStringList lines;
             for (int i = 0; i < w.ListEvents->count(); ++i)
                 lines << w.ListEvents->item(i)->text();
             return Outcome{true, lines.join(QLatin1Char('\n'))};
         }},
        {"refresh list", 6,
         [](AnswerMatchTest &t) {
             form<frmMain>().RefreshAllVariabili();
             return Outcome{true, t.configText()};
         }},
    };
    const MatchFault faults[] = {
        {"answer in two pieces 1.5 s apart", lineFault(sim::SimFault::Split, 1500)},
        {"answer 1.5 s late", lineFault(sim::SimFault::Late, 1500)},
        // The device answers one request after the other: the retry's
        // answer (or the identification's, on the modem) follows the late
        // one, and arrives while the tool awaits the next request's.
        {"answer arriving in place of the next request's",
         lineFault(sim::SimFault::Late, GetParam().displacingDelayMs)},
        {"answer lost", lineFault(sim::SimFault::NoAnswer, 0)},
    };
    for (const Command &c : commands) {
        SCOPED_TRACE(c.name);
        settle();
        misread.clear();
        size_t from = device->requests.size();
        const Outcome clean = c.run(*this);
        ASSERT_TRUE(clean.ok);
        EXPECT_EQ(misread.join(QLatin1Char('\n')).toStdString(), "");
        const auto cleanRequests = requestsSince(from);
        for (const MatchFault &f : faults) {
            SCOPED_TRACE(f.name);
            settle();
            misread.clear();
            from = device->requests.size();
            size_t faultedAt = from;
            if (c.faulted > 0) {
                faultedAt = faultRequest(c.faulted, f.fault);
            } else {
                sim::SimFault byCode = f.fault;
                byCode.code = GetParCode(30);
                device->injectFault(byCode);
            }
            const Outcome faulty = c.run(*this);
            EXPECT_EQ(misread.join(QLatin1Char('\n')).toStdString(), "");
            EXPECT_EQ(faulty.ok, clean.ok);
            if (c.faulted == 0)
                while (faultedAt < device->requests.size() && !isParameterRequest(device->requests[faultedAt], 30))
                    ++faultedAt;
            ASSERT_LT(faultedAt, device->requests.size());
            EXPECT_EQ(askedAgain(from, cleanRequests, faultedAt).join(QLatin1Char('\n')).toStdString(), "");
            EXPECT_TRUE(sameOrNamesWhatFailed(faulty.state, clean.state))
                << faulty.state.toStdString() << "\n--- clean ---\n"
                << clean.state.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, AnswerMatchTest,
                         ::testing::Values(MatchLine{"modem", 1, 1200, 30, 3500}, MatchLine{"RS232", 0, 57600, 0, 750}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

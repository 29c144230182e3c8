// The periodic refresh list: its entries by device family and firmware,
// the order of a polling pass, the extra reads, and the self-tune
// follow-up. Exchanges are recorded by a stand-in for the transaction.
#include "mainwin/cls_refresh.h"
#include "mainwin/run_state.h"
#include "params/cal_messages.h"
#include "params/sw_version.h"
#include "test_support.h"

#include <utility>
#include <vector>

namespace {

using Exchange = std::pair<int, int>; // command, parameter

// Fixture that replaces the refresh hooks with lambdas working on its own members. A test sets
// inputs such as longAddress, failing and tuneKind, calls the list, and reads what was sent or
// reported from the other members. These only grow, so a test clears them before the call it wants
// to look at.
class RefreshList : public NmqzTest {
protected:
    std::vector<Exchange> sent;
    QString longAddress = QStringLiteral("3A-12-00-00-01");
    // Commands that fail; every other exchange succeeds.
    std::vector<int> failing;
    int tuneKind = 0;
    QString tuneError;
    std::vector<double> progress;
    std::vector<SelfTuneEnd> ended;
    QStringList completed;

    void SetUp() override
    {
        NmqzTest::SetUp();
        RefreshHooks &h = refreshHooks();
        // The exchange is recorded before its result is decided, so failed ones appear in sent as
        // well. Failure is chosen by command alone: 131 in failing makes every 131 exchange fail,
        // whatever its parameter.
        h.eseguiTransazione = [this](int16_t cmd, int32_t par, const QString &, int16_t, int16_t refresh) {
            EXPECT_EQ(refresh, 1);
            EXPECT_TRUE(gRefreshInCorso);
            sent.emplace_back(cmd, par);
            return std::find(failing.begin(), failing.end(), cmd) == failing.end();
        };
        h.longAddress = [this] { return longAddress; };
        h.setupTuneKind = [this] { return tuneKind; };
        h.selfTuneMessage = [] { return QStringLiteral("Stroke not found"); };
        h.showSetupTuneError = [this](const QString &t) { tuneError = t; };
        h.setProgBarSetupTune = [this](double x) { progress.push_back(x); };
        h.endSetupTune = [this](const SelfTuneEnd &e) { ended.push_back(e); };
        h.selfTuneCompleted = [this](const QString &c) { completed << c; };
    }

    // Must run before a ClsRefresh is constructed, because the entries depend on the version in
    // gDeviceSWVersion. The ASSERT leaves only this function, not the test that called it.
    static void device(const char *version)
    {
        QString text = QString::fromLatin1(version);
        ASSERT_TRUE(ConvertStringSWVersion(text, gDeviceSWVersion));
    }

    // The main entry of each cycle (the first exchange of the cycle).
    std::vector<Exchange> cycles(ClsRefresh &list, int n)
    {
        // Clearing before every cycle keeps extra reads of the previous one from being taken for a
        // main entry. The pair -1, -1 marks a cycle that sent nothing.
        std::vector<Exchange> firsts;
        for (int i = 0; i < n; ++i) {
            sent.clear();
            list.SendRefreshCmd();
            firsts.push_back(sent.empty() ? Exchange{-1, -1} : sent.front());
        }
        return firsts;
    }
};

// The order matters, since the tests refer to entries by position: 3 is where later passes
// restart, 5 the device variable, 6 the calibration status, 7 the self-tune result and 9 the
// pressurization entry.
const std::vector<Exchange> kCommon{{135, 165}, {133, 133}, {133, 161}, {133, 109}, {3, 0},
                                    {33, 3},    {131, 111}, {131, 162}, {133, 90},  {131, 1}};

// Reads the list as it was built, without sending anything.
std::vector<Exchange> entries(const ClsRefresh &l)
{
    std::vector<Exchange> out;
    for (int i = 0; i < l.NumCmd(); ++i)
        out.emplace_back(l.Cmd(i), l.Par(i));
    return out;
}

TEST_F(RefreshList, EntriesByFamilyAndFirmware)
{
    device("QZN_1.8.001 H");
    {
        ClsRefresh l;
        EXPECT_EQ(entries(l), kCommon);
        EXPECT_EQ(l.IdxCmd(), 0);
        EXPECT_EQ(l.IdxRestart(), 3);
        EXPECT_EQ(l.IdxDevVar(), 5);
        EXPECT_EQ(l.IdxCalibStatus(), 6);
        EXPECT_EQ(l.IdxSelfTune(), 7);
        EXPECT_EQ(l.IdxPressurize(), 9);
    }
    // One firmware step adds an entry: 1.8.001 has the ten common ones, 1.8.002 also 133, 49.
    device("QZN_1.8.002 H");
    {
        ClsRefresh l;
        auto expected = kCommon;
        expected.emplace_back(133, 49);
        EXPECT_EQ(entries(l), expected);
    }
    device("QZM_2.4.000 H");
    {
        ClsRefresh l;
        auto expected = kCommon;
        // Parameter 1 is left out because 131, 1 is already common entry 9. The total is 10 + 5 +
        // 2 = 17.
        for (int raw : {0, 2, 3, 4, 127})
            expected.emplace_back(131, raw);
        expected.emplace_back(133, 49);
        expected.emplace_back(90, 0);
        EXPECT_EQ(entries(l), expected);
        EXPECT_EQ(l.NumCmd(), 17);
        // A new QZM list starts at its last entry, 16, whereas the QZN list above starts at 0.
        EXPECT_EQ(l.IdxCmd(), 16);
        EXPECT_EQ(l.IdxPressurize(), 9) << "the sensor position, as on QZ";
    }
}

TEST_F(RefreshList, PassesRestartAfterTheFirstPassEntries)
{
    device("QZN_1.8.001 H");
    ClsRefresh qz;
    // Seventeen cycles are one full pass of 10 entries and one shorter pass of 7, from index 3 to
    // 9.
    const auto firsts = cycles(qz, 17);
    std::vector<Exchange> expected(kCommon.begin(), kCommon.end());
    expected.insert(expected.end(), kCommon.begin() + 3, kCommon.end());
    EXPECT_EQ(firsts, expected);

    device("QZM_2.4.000 H");
    ClsRefresh qzm;
    // The first cycle sends index 16 and wraps to 3. Cycles 1 to 14 then cover indexes 3 to 16, so
    // cycle 13 is index 15 and cycle 15 is back at 3; entries 0 to 2 are not sent as main entries
    // here.
    const auto m = cycles(qzm, 16);
    EXPECT_EQ(m[0], Exchange(90, 0)); // the clock first
    EXPECT_EQ(m[1], Exchange(133, 109));
    EXPECT_EQ(m[13], Exchange(133, 49));
    EXPECT_EQ(m[14], Exchange(90, 0));
    EXPECT_EQ(m[15], Exchange(133, 109));
}

TEST_F(RefreshList, FailedEntryOnlyAdvancesAndAdditionalStatusFollowsEveryThirdEntry)
{
    device("QZN_1.8.001 H");
    ClsRefresh l;
    for (int i = 0; i < 10; ++i) {
        sent.clear();
        EXPECT_TRUE(l.SendRefreshCmd());
        // The list starts at index 0, so i is also the index: 0, 3, 6 and 9 add the status read
        // 48, 0 and the others send one exchange. After ten cycles the index has wrapped to 3.
        const bool status = i % 3 == 0;
        ASSERT_EQ(sent.size(), status ? 2u : 1u) << i;
        if (status) {
            EXPECT_EQ(sent[1], Exchange(48, 0));
        }
    }
    failing = {3};
    sent.clear();
    EXPECT_EQ(l.IdxCmd(), 3);
    l.SendRefreshCmd(); // index 3 succeeds and adds the status
    sent.clear();
    EXPECT_FALSE(l.SendRefreshCmd()); // index 4, command 3, fails: no extra read
    EXPECT_EQ(sent, std::vector<Exchange>({{3, 0}}));
    // The index moves on although the entry failed, so a command the device does not answer cannot
    // hold up the rest of the list.
    EXPECT_EQ(l.IdxCmd(), 5);

    // Before firmware 1.2 there is no additional status.
    failing.clear();
    device("QZN_1.1.000 H");
    ClsRefresh old;
    sent.clear();
    old.SendRefreshCmd();
    EXPECT_EQ(sent, std::vector<Exchange>({{135, 165}}));
}

TEST_F(RefreshList, UnknownLongAddressIdentifiesFirst)
{
    device("QZN_1.8.001 H");
    ClsRefresh l;
    longAddress.clear();
    // Command 0 is the identification, which is sent ahead of the entry while the long address is
    // empty.
    failing = {0};
    sent.clear();
    EXPECT_FALSE(l.SendRefreshCmd()); // no identification: nothing more is sent
    EXPECT_EQ(sent, std::vector<Exchange>({{0, 0}}));
    // The flag must be cleared on this early way out too, or the refresh would still count as
    // running.
    EXPECT_FALSE(gRefreshInCorso);

    // Identification makes the address known: the entry follows.
    refreshHooks().eseguiTransazione = [this](int16_t cmd, int32_t par, const QString &, int16_t, int16_t) {
        sent.emplace_back(cmd, par);
        if (cmd == 0)
            longAddress = QStringLiteral("known");
        return true;
    };
    sent.clear();
    EXPECT_TRUE(l.SendRefreshCmd());
    // The entry is 133, 133 at index 1, not index 0: the failed identification above used up a
    // turn.
    EXPECT_EQ(sent, std::vector<Exchange>({{0, 0}, {133, 133}}));

    // A user command that pre-empts the identification stops the entry.
    longAddress.clear();
    refreshHooks().eseguiTransazione = [this](int16_t cmd, int32_t par, const QString &, int16_t, int16_t) {
        sent.emplace_back(cmd, par);
        longAddress = QStringLiteral("known");
        gRefreshInCorso = false;
        return true;
    };
    sent.clear();
    l.SendRefreshCmd();
    EXPECT_EQ(sent, std::vector<Exchange>({{0, 0}}));
}

TEST_F(RefreshList, FullRefreshStopsAtTheFirstFailure)
{
    device("QZN_1.8.001 H");
    ClsRefresh l;
    EXPECT_TRUE(l.SendAllRefreshCmds());
    // A full refresh sends the bare entries: no status reads are mixed in, although this firmware
    // gets them in single cycles.
    EXPECT_EQ(sent, kCommon);
    EXPECT_EQ(l.IdxCmd(), 0);
    sent.clear();
    failing = {3};
    EXPECT_FALSE(l.SendAllRefreshCmds());
    // Command 3 is at index 4, so four exchanges succeed and the failed fifth is recorded too.
    EXPECT_EQ(sent.size(), 5u);
}

TEST_F(RefreshList, SelfTuneFollowUp)
{
    device("QZN_1.0.000 H"); // no additional status to keep the record short
    ClsRefresh l;
    // Set once for all cases. The list goes on evaluating after it has reported an end, as the
    // -1000 case shows by following the aborted -998.
    gAttSetupTune = true;
    using End = SelfTuneEnd::Kind;
    // A positive result below 1000 means still running, and 1000 means completed. Of the negative
    // ones, -998 ends as aborted and -1000 as a device failure, and the kind selects the wording
    // in brackets.
    const struct {
        double result;
        int kind;
        const char *error;
        bool ends, completes;
        End end; // when it ends
    } cases[] = {
        {250, 0, "", false, false, End::Completed},
        {-998, 1, "Self Tune (Only stroke) aborted: \r\nStroke not found (-998)", true, false, End::Aborted},
        {-1000, 2, "Self Tune (Only control parameters) failed: \r\nStroke not found (-1000)", true, false,
         End::DeviceFailed},
        {1000, 0, "", true, true, End::Completed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.result);
        SetAutoConfigResult(c.result);
        tuneKind = c.kind;
        tuneError.clear();
        progress.clear();
        ended.clear();
        completed.clear();
        sent.clear();
        // The cycle under test must not have one of the two follow-up entries as its main entry,
        // because the checks expect the main entry first, then 131, 162, then 131, 111 when the
        // tune ends.
        while (l.IdxCmd() == l.IdxSelfTune() || l.IdxCmd() == l.IdxCalibStatus())
            l.SendRefreshCmd();
        sent.clear();
        l.SendRefreshCmd();
        ASSERT_GE(sent.size(), 2u);
        EXPECT_EQ(sent[1], Exchange(131, 162));
        EXPECT_EQ(tuneError, QString::fromLatin1(c.error));
        // The bar moves for 250 and 1000 but not for the negative codes.
        EXPECT_EQ(progress.empty(), c.result < 0);
        ASSERT_EQ(ended.size(), c.ends ? 1u : 0u);
        if (c.ends) {
            EXPECT_EQ(sent[2], Exchange(131, 111));
            EXPECT_EQ(ended[0].kind, c.end);
            EXPECT_EQ(ended[0].code, c.result) << "the device's code as it gave it";
        }
        EXPECT_EQ(completed, c.completes ? QStringList{QStringLiteral("Self Tune completed.")} : QStringList{});
    }
    // A result read that fails evaluates nothing, whatever is stored.
    SetAutoConfigResult(1000);
    // Entries with command 131 are passed over so that the main exchange succeeds and only the
    // follow-up read of the result fails.
    while (l.IdxCmd() == l.IdxSelfTune() || l.IdxCmd() == l.IdxCalibStatus() || l.Cmd(l.IdxCmd()) == 131)
        l.SendRefreshCmd();
    failing = {131};
    ended.clear();
    completed.clear();
    progress.clear();
    l.SendRefreshCmd();
    failing.clear();
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(completed.isEmpty());
    EXPECT_TRUE(progress.empty());

    // The cycle that read the self-tune entry itself moves no bar.
    SetAutoConfigResult(300);
    while (l.IdxCmd() != l.IdxSelfTune())
        l.SendRefreshCmd();
    // The cycles that led here did move the bar, so their records are dropped first.
    progress.clear();
    sent.clear();
    l.SendRefreshCmd();
    EXPECT_TRUE(progress.empty());
    // The main entry was already 131, 162, so it is not read a second time.
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(RefreshList, PressurizationAndSupplyStepRereadTheirEntries)
{
    // This firmware has no additional status, which leaves only the two repeated reads after the
    // main entry.
    device("QZM_1.0.000 H");
    ClsRefresh l;
    gAttPressurizeAB = true;
    gAttSupplyPress = true;
    // Index 4 is command 3, neither of the entries to be read again, so each shows up once. The
    // loop ends because every pass runs through index 4.
    while (l.IdxCmd() != 4)
        l.SendRefreshCmd();
    sent.clear();
    l.SendRefreshCmd();
    EXPECT_EQ(sent, std::vector<Exchange>({{3, 0}, {131, 1}, {33, 3}}));
}

TEST_F(RefreshList, KnowsWhenAnotherDeviceIsConnected)
{
    device("QZN_1.8.001 H");
    ClsRefresh l;
    EXPECT_FALSE(l.BuiltForOtherDevice());
    // Setting the same version again is no change. A different firmware of the same family is one,
    // and so is another family with the same number.
    device("QZN_1.8.001 H");
    EXPECT_FALSE(l.BuiltForOtherDevice());
    device("QZN_1.8.002 H");
    EXPECT_TRUE(l.BuiltForOtherDevice());
    device("QZM_1.8.001 H");
    EXPECT_TRUE(l.BuiltForOtherDevice());
}

} // namespace

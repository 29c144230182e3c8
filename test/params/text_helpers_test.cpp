#include "common/msg_box_mng.h"
#include "common/vb.h"
#include "params/text_helpers.h"
#include "test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QThread>

namespace {
// Runs the body once under a German and once under an English default
// locale: the texts read and written must not depend on it.
template <class F> void underBothLocales(F body)
{
    const QLocale saved;
    for (auto lang : {QLocale::German, QLocale::English}) {
        QLocale::setDefault(QLocale(lang, lang == QLocale::German ? QLocale::Germany : QLocale::UnitedStates));
        SCOPED_TRACE(QLocale().name().toStdString());
        body();
    }
    QLocale::setDefault(saved);
}
} // namespace

TEST(TextHelpers, ValPuntoReadsCommaOrDot)
{
    underBothLocales([] {
        const struct { const char *in; double out; } cases[] = {
            {"12,5", 12.5}, {"12.5", 12.5}, {"1 000", 1000}, {"no number", 0}, {"3.5 bar", 3.5},
            {" -0,25", -0.25}, {"", 0},
        };
        for (const auto &c : cases) {
            EXPECT_DOUBLE_EQ(ValPunto(QString::fromLatin1(c.in)), c.out) << c.in;
            EXPECT_FLOAT_EQ(ValPuntoSingle(QString::fromLatin1(c.in)), float(c.out)) << c.in;
        }
    });
}

TEST(TextHelpers, FormatPuntoWritesADot)
{
    underBothLocales([] {
        const struct { const char *text, *pattern, *out; } cases[] = {
            {"3,14159", "0.00", "3.14"}, {"3.14159", "0.00", "3.14"}, {"3,14159", "", "3.14159"},
            {"abc", "0.00", ""},         {"", "0.0", ""},             {"2,5", "0", "3"},
            {" 7 ", "0.0", "7.0"},       {"-1,05", "0.0", "-1.1"},    {"12", "00", "12"},
        };
        for (const auto &c : cases)
            EXPECT_EQ(FormatPunto(QString::fromLatin1(c.text), QString::fromLatin1(c.pattern)), QString::fromLatin1(c.out))
                << c.text << " " << c.pattern;
        EXPECT_EQ(FormatPuntoLarghezza(QStringLiteral("7"), QStringLiteral("0.0"), 6), QStringLiteral("   7.0"));
        EXPECT_EQ(FormatPuntoLarghezza(QStringLiteral("987654.32"), QStringLiteral("0.00"), 6), QStringLiteral("987654"));
        EXPECT_EQ(FormatPuntoLarghezza(QStringLiteral("x"), QStringLiteral("0.0"), 4), QStringLiteral("    "));
        EXPECT_EQ(FormatPuntoLarghezza(QStringLiteral("1,5"), QString(), 3), QStringLiteral("1.5"));
    });
}

TEST(TextHelpers, KeyLineReaders)
{
    underBothLocales([] {
        int16_t i = -99;
        EXPECT_TRUE(LeggiIntDaRiga(QStringLiteral("#tgraph232= 11 more text"), QStringLiteral("#tgraph232="), i));
        EXPECT_EQ(i, 11);
        EXPECT_FALSE(LeggiIntDaRiga(QStringLiteral("#TGRAPH232= 12"), QStringLiteral("#tgraph232="), i));
        EXPECT_FALSE(LeggiIntDaRiga(QStringLiteral(" #tgraph232=12"), QStringLiteral("#tgraph232="), i));
        EXPECT_FALSE(LeggiIntDaRiga(QStringLiteral("#tgraph232=abc"), QStringLiteral("#tgraph232="), i));
        EXPECT_FALSE(LeggiIntDaRiga(QStringLiteral("anything"), QString(), i));
        EXPECT_EQ(i, 11); // unchanged by the failures
        EXPECT_TRUE(LeggiIntDaRiga(QStringLiteral("K=2,5"), QStringLiteral("K="), i));
        EXPECT_EQ(i, 2); // halves to even
        EXPECT_TRUE(LeggiIntDaRiga(QStringLiteral("K=3.5"), QStringLiteral("K="), i));
        EXPECT_EQ(i, 4);
        EXPECT_THROW(LeggiIntDaRiga(QStringLiteral("K=40000"), QStringLiteral("K="), i), VbError);

        int32_t l = 0;
        EXPECT_TRUE(LeggiLongDaRiga(QStringLiteral("#npgraph=30000"), QStringLiteral("#npgraph="), l));
        EXPECT_EQ(l, 30000);
        EXPECT_FALSE(LeggiLongDaRiga(QStringLiteral("#npgraph=30000 x"), QStringLiteral("#npgraph="), l));
        EXPECT_TRUE(LeggiLongDaRiga(QStringLiteral("#npgraph= -2147483648 "), QStringLiteral("#npgraph="), l));
        EXPECT_EQ(l, INT32_MIN);
        EXPECT_THROW(LeggiLongDaRiga(QStringLiteral("#npgraph=3e10"), QStringLiteral("#npgraph="), l), VbError);

        double d = 0;
        EXPECT_TRUE(LeggiDoubleDaRiga(QStringLiteral("Gain = 1,25"), QStringLiteral("Gain = "), d));
        EXPECT_DOUBLE_EQ(d, 1.25);
        EXPECT_FALSE(LeggiDoubleDaRiga(QStringLiteral("Gain = 1,25 bar"), QStringLiteral("Gain = "), d));
        EXPECT_FALSE(LeggiDoubleDaRiga(QStringLiteral("Gain = "), QStringLiteral("Gain = "), d));
        EXPECT_DOUBLE_EQ(d, 1.25);

        QString s = QStringLiteral("old");
        EXPECT_TRUE(LeggiStrDaRiga(QStringLiteral("Tag =  V-101 "), QStringLiteral("Tag ="), s));
        EXPECT_EQ(s, QStringLiteral("  V-101 "));
        EXPECT_FALSE(LeggiStrDaRiga(QStringLiteral("Ta"), QStringLiteral("Tag ="), s));
    });
}

TEST(TextHelpers, DividiParoleSplitsAtRunsOfBlanks)
{
    const struct { const char *text; QStringList words; } cases[] = {
        {"a  b c", {"a", "b", "c"}},
        {" a", {"", "a"}},
        {"a ", {"a", ""}},
        {"", {""}},
        {"12.5\t3", {"12.5\t3"}}, // only blanks separate
    };
    for (const auto &c : cases) {
        std::vector<QString> words(5, QStringLiteral("stale"));
        int16_t count = 0;
        DividiParole(QString::fromLatin1(c.text), words, count);
        ASSERT_EQ(count, c.words.size()) << c.text;
        EXPECT_EQ(QStringList(words.begin(), words.begin() + count), c.words) << c.text;
        EXPECT_EQ(DividiParole(QString::fromLatin1(c.text)), c.words) << c.text;
    }
    std::vector<QString> two(2);
    int16_t count = 0;
    try {
        DividiParole(QStringLiteral("a b c"), two, count);
        ADD_FAILURE();
    } catch (const VbError &e) {
        EXPECT_EQ(e.number, 9);
    }
}

TEST(TextHelpers, DurationText)
{
    const struct { double s; const char *out; } cases[] = {
        {3725, "1h 02m 05s"}, {59.6, "0h 00m 60s"}, {0, "0h 00m 00s"},
        {86399, "23h 59m 59s"}, {90000, "25h 00m 00s"}, {62.5, "0h 01m 02s"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatOreMinSecText(c.s), QString::fromLatin1(c.out)) << c.s;
}

using EseguiComandoTest = NmqzTest;

TEST_F(EseguiComandoTest, MissingProgramIsReported)
{
    ScriptedMsgBox box;
    const QString path = tempPath(QStringLiteral("NMQZ_2.5.exe"));
    EXPECT_FALSE(EseguiComando(path));
    ASSERT_EQ(box.calls().size(), 1u);
    EXPECT_EQ(box.calls()[0].text, QStringLiteral("Error in CreateProcess ") + path);
    EXPECT_EQ(box.calls()[0].style, 0);
}

#ifdef Q_OS_UNIX
TEST_F(EseguiComandoTest, WholePathIsTheProgramNeverACommandLine)
{
    ScriptedMsgBox box;
    const QString dir = tempPath(QStringLiteral("my tools"));
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString marker = tempPath(QStringLiteral("started"));
    const QString program = QDir(dir).filePath(QStringLiteral("NMQZ_2.5"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    }
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(EseguiComando(program));
    QDeadlineTimer deadline(5000);
    while (!QFile::exists(marker) && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_TRUE(QFile::exists(marker));

    // A path that a shell would read as two commands starts nothing.
    const QString injected = tempPath(QStringLiteral("x; touch ")) + tempPath(QStringLiteral("pwned"));
    EXPECT_FALSE(EseguiComando(injected));
    QThread::msleep(50);
    EXPECT_FALSE(QFile::exists(tempPath(QStringLiteral("pwned"))));
    EXPECT_EQ(box.calls().size(), 1u);
}
#endif

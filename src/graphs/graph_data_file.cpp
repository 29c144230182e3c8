#include "graphs/graph_data_file.h"

#include "chart/cls_data_graph.h"
#include "common/cp1252.h"
#include "common/vb.h"
#include "graphs/graph_test_sections.h"
#include "graphs/probe_values_file.h"
#include "params/text_helpers.h"
#include "platform/nm_conv.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

constexpr int kMaxWords = 21; // words 0..20

const QString kStartDesc = QStringLiteral("#START_DESC");
const QString kEndDesc = QStringLiteral("#END_DESC");

// A failure of one line: why, for the user's message.
struct LineError {
    QString reason;
    qsizetype line = 0; // when the reader knows it better than the count of lines read
};

[[noreturn]] void bad(const QString &reason) { throw LineError{reason}; }

// A line longer than this is no line of a graph file (a sample line is
// under 200 bytes); it is refused as soon as it is seen, before any of it
// is turned into text.
constexpr qsizetype kMaxLineBytes = 65536;
// Words a key line may have (the test sections count them in 16 bits).
constexpr qsizetype kMaxKeyWords = 32767;

char16_t unitAt(QStringView v, qsizetype i) { return v[i].unicode(); }
char16_t unitAt(QByteArrayView v, qsizetype i) { return static_cast<unsigned char>(v[i]); }
QString textOf(QStringView v) { return v.toString(); }
QString textOf(QByteArrayView v) { return fromCp1252(v.toByteArray()); }

// The line split at runs of blanks as DividiParole does: word 0 is the
// text before the first blank, a trailing blank adds an empty word.
// Returns false for more than kMaxWords words.
template <typename View>
bool splitWords(View line, std::array<View, kMaxWords> &w, int &count)
{
    count = 0;
    const qsizetype n = line.size();
    qsizetype start = 0;
    for (;;) {
        qsizetype i = start;
        while (i < n && unitAt(line, i) != u' ')
            ++i;
        if (count == kMaxWords)
            return false;
        w[size_t(count++)] = line.sliced(start, i - start);
        if (i == n)
            return true;
        while (i < n && unitAt(line, i) == u' ')
            ++i;
        start = i;
        if (start == n) {
            if (count == kMaxWords)
                return false;
            w[size_t(count++)] = View();
            return true;
        }
    }
}

// A 32-bit integer word; plain digits are read directly, anything else as
// a number to round (either decimal separator).
int32_t longWordText(QStringView w);

template <typename View>
int32_t longWord(View w)
{
    if (w.isEmpty())
        bad(QStringLiteral("Line too short"));
    qsizetype i = 0;
    bool neg = false;
    if (unitAt(w, 0) == u'-' || unitAt(w, 0) == u'+') {
        neg = unitAt(w, 0) == u'-';
        ++i;
    }
    if (i < w.size() && w.size() - i <= 10) {
        int64_t v = 0;
        qsizetype j = i;
        for (; j < w.size(); ++j) {
            const char16_t c = unitAt(w, j);
            if (c < u'0' || c > u'9')
                break;
            v = v * 10 + (c - u'0');
        }
        if (j == w.size()) {
            v = neg ? -v : v;
            if (v < INT32_MIN || v > INT32_MAX)
                bad(QStringLiteral("Number out of range: ") + textOf(w));
            return int32_t(v);
        }
    }
    return longWordText(textOf(w));
}

// A word that is not plain digits: read as a number and rounded.
int32_t longWordText(QStringView w)
{
    const QString s = w.toString();
    if (!IsNumeric(s, true))
        bad(QStringLiteral("Not a number: ") + s);
    const double d = ValPunto(s);
    if (!(std::abs(d) < 2147483647.5))
        bad(QStringLiteral("Number out of range: ") + s);
    return CLng(d);
}

double numberWord(QStringView w)
{
    const QString s = w.toString();
    if (!IsNumeric(s, true))
        bad(QStringLiteral("Not a number: ") + s);
    return ValPunto(s);
}

// The value text of a key line: what follows the key and its blank.
QString valueText(const QString &line, const QString &key)
{
    QString v = line.mid(key.size());
    if (v.startsWith(QLatin1Char(' ')))
        v.remove(0, 1);
    return v;
}

// The first word of a numeric key's value.
QStringView firstValueWord(const QString &line, const QString &key)
{
    QStringView v = QStringView(line).mid(key.size()).trimmed();
    const qsizetype sp = v.indexOf(u' ');
    return sp < 0 ? v : v.left(sp);
}

QString percent(double units) { return Format(units / 100.0, QStringLiteral("0.00"), true); }

bool isDescriptionEscape(const QString &l) { return l.startsWith(QLatin1Char('#')) || l.startsWith(QLatin1Char('\\')); }

int16_t familyOfDevice(int16_t id)
{
    switch (id) {
    case 5: return FamilyQZ;
    case 6: return FamilyQZM;
    case 7: return FamilyPZ;
    default: return FamilyUnset;
    }
}

} // namespace

QString graphDefaultFileName(int16_t family, int32_t testType, double endDateTime)
{
    QString name = family == FamilyQZM ? QStringLiteral("MZ ") : QStringLiteral("QZ ");
    name += testType != 0 ? NomeTipoTest(testType) + QLatin1Char(' ') : QStringLiteral("Graph ");
    if (endDateTime != 0)
        name += FormatDate(dateTimeOfDaySerial(endDateTime), QStringLiteral("yyyy_mm_dd hh_nn_ss"));
    return name + QStringLiteral(".txt");
}

QString GetFiltroFileGrafico(int16_t family, int32_t testType)
{
    if (family == FamilyQZM)
        return QStringLiteral("MZ Graph (MZ Gr*.txt) |MZ Gr*.txt|Txt Format (*.txt)|*.txt");
    switch (testType) {
    case 1: return QStringLiteral("QZ Step Resp Test (QZ St*.txt) |QZ St*.txt|Txt Format (*.txt)|*.txt");
    case 2: return QStringLiteral("QZ Valve Signature Test (QZ Va*.txt) |QZ Va*.txt|Txt Format (*.txt)|*.txt");
    case 3: return QStringLiteral("QZ Wave Test (QZ Wa*.txt) |QZ Wa*.txt|Txt Format (*.txt)|*.txt");
    default: return QStringLiteral("QZ Graph (QZ Gr*.txt) |QZ Gr*.txt|Txt Format (*.txt)|*.txt");
    }
}

namespace {

QStringList headerLines(const GraphFileData &d, int32_t testType)
{
    QStringList l;
    l << QStringLiteral("#NMVER ") + d.nmVersion;
    if (d.family == FamilyQZ || d.family == FamilyQZM || d.family == FamilyPZ)
        l << QStringLiteral("#IDDEVICE= %1").arg(d.family == FamilyQZ ? 5 : d.family == FamilyQZM ? 6 : 7);
    l << QStringLiteral("#ACTTYPE= %1").arg(d.actType);
    l << QStringLiteral("#IDFORMAT= 1");
    l << QStringLiteral("#TSAMP= ") + Format(d.timeInterval, QStringLiteral("0.00"), true);
    if (d.startDateTime != 0)
        l << QStringLiteral("#SDATE= ") + Format(d.startDateTime, QStringLiteral("0.0000000000"), true);
    if (d.endDateTime != 0)
        l << QStringLiteral("#EDATE= ") + Format(d.endDateTime, QStringLiteral("0.0000000000"), true);
    l << QStringLiteral("#TAG= ") + d.tag << QStringLiteral("#SERIAL= ") + d.serial
      << QStringLiteral("#DESC= ") + d.desc << QStringLiteral("#MSG= ") + d.msg;
    l << kStartDesc;
    // A description line that looks like a key (or like an escaped one)
    // gets one "\" before it, so it can never end the block or be read as
    // a key.
    for (const QString &dl : d.description.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        l << (isDescriptionEscape(dl) ? QLatin1Char('\\') + dl : dl);
    l << kEndDesc;
    ScriviDatiTest(testType, l);
    for (size_t n = 1; n <= 5; ++n)
        l << QStringLiteral("#CURVECOLOR= %1 %2 %3").arg(n).arg(d.curveColors[n].color1).arg(d.curveColors[n].color2);
    l << QStringLiteral("#DEADBAND= ") + percent(d.deadBand);
    l << QStringLiteral("#LIMINF= ") + percent(d.limInf) << QStringLiteral("#LIMSUP= ") + percent(d.limSup);
    l << QStringLiteral("#OPTINF= %1").arg(d.optionInf) << QStringLiteral("#OPTSUP= %1").arg(d.optionSup);
    l << QStringLiteral("#TRCURVE= %1").arg(d.transferCurve);
    l << QStringLiteral("#QEXINF= ") + percent(d.qExitInf) << QStringLiteral("#QEXSUP= ") + percent(d.qExitSup);
    l << QStringLiteral("#QEXINFEN= %1").arg(d.qExitInfEnabled ? 1 : 0);
    l << QStringLiteral("#QEXSUPEN= %1").arg(d.qExitSupEnabled ? 1 : 0);

    return l;
}

// Appends " n " (or "-n ") for each number of sample i and CR LF.
void appendSampleLine(const GraphFileData &d, size_t i, QByteArray &out)
{
    const int32_t *v = d.values.data() + i * GraphFileData::kStride;
    auto put = [&](int32_t x) {
        char buf[16];
        char *e = buf + sizeof buf;
        char *p = e;
        *--p = ' ';
        uint32_t u = x < 0 ? uint32_t(0) - uint32_t(x) : uint32_t(x);
        do {
            *--p = char('0' + u % 10);
            u /= 10;
        } while (u);
        *--p = x < 0 ? '-' : ' ';
        out.append(p, e - p);
    };
    if (d.layoutB()) {
        for (size_t k = 0; k < 10; ++k)
            put(v[k]);
        put(d.colours[i]);
    } else {
        for (size_t k = 0; k < 6; ++k)
            put(v[k]);
        put(d.colours[i]);
        if (d.diEnabled)
            put(v[7]);
    }
    out.append("\r\n", 2);
}

QByteArray fileBytes(const GraphFileData &d, int32_t testType)
{
    QByteArray out;
    for (const QString &l : headerLines(d, testType)) {
        out += toCp1252(l);
        out.append("\r\n", 2);
    }
    const size_t n = d.sampleCount();
    out.reserve(out.size() + qsizetype(n) * (d.layoutB() ? 64 : 48));
    for (size_t i = 0; i < n; ++i)
        appendSampleLine(d, i, out);
    return out;
}

} // namespace

QStringList graphFileLines(const GraphFileData &d, int32_t testType)
{
    QStringList l = fromCp1252(fileBytes(d, testType)).split(QStringLiteral("\r\n"));
    l.removeLast(); // after the last CR LF
    return l;
}

TextFileResult saveGraphFile(const QString &path, const GraphFileData &data, int32_t testType)
{
    return writeBinaryFile(path, fileBytes(data, testType));
}

namespace {

// Lines of a file in order, from the first again after rewind().
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual bool next(QString &line) = 0;
    virtual void rewind() = 0;
};

class ListSource : public LineSource {
public:
    explicit ListSource(const QStringList &l) : l_(l) {}
    bool next(QString &line) override
    {
        if (i_ >= l_.size())
            return false;
        line = l_[i_++];
        return true;
    }
    void rewind() override { i_ = 0; }

private:
    const QStringList &l_;
    qsizetype i_ = 0;
};

// The lines of a file (CR LF, LF or CR end a line), read a block at a time
// into one buffer and handed out as views into it (valid until the next
// call): a sample line is read from its bytes, never turned into text, and
// the file is never held whole. A line longer than kMaxLineBytes is
// refused as soon as that many bytes hold no line end, with its number.
class ByteLines {
public:
    explicit ByteLines(QIODevice &dev) : dev_(dev) { dev_.seek(0); }
    bool next(QByteArrayView &line)
    {
        for (;;) {
            const char *start = buf_.constData() + at_;
            const qsizetype avail = buf_.size() - at_;
            const auto *lf = static_cast<const char *>(std::memchr(start, '\n', size_t(avail)));
            const char *end = lf ? lf : start + avail;
            if (const auto *cr = static_cast<const char *>(std::memchr(start, '\r', size_t(end - start))))
                end = cr;
            // A line is complete at its end byte; a CR last in the buffer
            // waits for the next block to see whether an LF follows.
            const bool complete = end < start + avail && (*end == '\n' || end + 1 < start + avail || eof_);
            if (complete || (eof_ && avail > 0)) {
                ++lineNo_;
                if (end - start > kMaxLineBytes)
                    throw LineError{QStringLiteral("Line longer than %1 characters").arg(kMaxLineBytes), lineNo_};
                line = QByteArrayView(start, end - start);
                qsizetype used = end - start;
                if (end < start + avail)
                    used += (*end == '\r' && end + 1 < start + avail && end[1] == '\n') ? 2 : 1;
                at_ += used;
                return true;
            }
            if (eof_)
                return false;
            if (end - start > kMaxLineBytes)
                throw LineError{QStringLiteral("Line longer than %1 characters").arg(kMaxLineBytes), lineNo_ + 1};
            buf_.remove(0, at_);
            at_ = 0;
            // A block, or what is left of a smaller file.
            const qint64 want = std::min<qint64>(kBlock, dev_.size() - dev_.pos());
            if (want <= 0) {
                eof_ = true;
                continue;
            }
            const qsizetype had = buf_.size();
            buf_.resize(had + qsizetype(want));
            const qint64 got = dev_.read(buf_.data() + had, want);
            buf_.resize(had + std::max<qint64>(got, 0));
            if (got <= 0)
                eof_ = true;
        }
    }
    void rewind()
    {
        dev_.seek(0);
        buf_.clear();
        at_ = 0;
        eof_ = false;
        lineNo_ = 0;
    }

private:
    static constexpr qsizetype kBlock = 1 << 20;
    QIODevice &dev_;
    QByteArray buf_;
    qsizetype at_ = 0;
    bool eof_ = false;
    qsizetype lineNo_ = 0;
};

// The byte lines as text, for the header scan.
class ByteSource : public LineSource {
public:
    explicit ByteSource(QIODevice &dev) : lines_(dev) {}
    bool next(QString &line) override
    {
        QByteArrayView v;
        if (!lines_.next(v))
            return false;
        line = textOf(v);
        return true;
    }
    void rewind() override { lines_.rewind(); }

private:
    ByteLines lines_;
};

// Every line of the file as text.
QStringList textLines(QIODevice &dev)
{
    QStringList out;
    ByteLines lines(dev);
    for (QByteArrayView v; lines.next(v);)
        out << textOf(v);
    return out;
}

void prescan(LineSource &src, int16_t &IdFormat, int16_t &IdDevice, int16_t &actType, qsizetype &n)
{
    IdFormat = 0;
    IdDevice = 0;
    int withoutHash = 0;
    bool inDesc = false;
    QString l;
    while (src.next(l)) {
        ++n;
        if (inDesc) {
            if (l.startsWith(kEndDesc))
                inDesc = false;
            else
                continue;
        } else if (l.startsWith(kStartDesc)) {
            inDesc = true;
        }
        auto intOf = [&](const QString &key, int16_t &target) {
            if (!l.startsWith(key))
                return;
            const int32_t v = longWord(firstValueWord(l, key));
            if (v < INT16_MIN || v > INT16_MAX)
                bad(QStringLiteral("Number out of range: ") + l);
            target = int16_t(v);
        };
        intOf(QStringLiteral("#IDFORMAT="), IdFormat);
        intOf(QStringLiteral("#IDDEVICE="), IdDevice);
        intOf(QStringLiteral("#ACTTYPE="), actType);
        if (withoutHash >= 15)
            break;
        withoutHash = l.contains(QLatin1Char('#')) ? 0 : withoutHash + 1;
    }
}

} // namespace

void LeggiIntestazioneGrafico(const QStringList &lines, int16_t &IdFormat, int16_t &IdDevice, int16_t &actType)
{
    ListSource src(lines);
    qsizetype n = 0;
    prescan(src, IdFormat, IdDevice, actType, n);
}

int32_t graphBreakTime(double timeInterval) { return timeInterval > 0 ? CLng(4 * timeInterval) : 250; }

namespace {

// A value that does not fit what it is stored into is refused, so a file
// can never load as infinity, wrap around or fail later in the window.
double within(double v, double lo, double hi, const QString &l)
{
    if (!(v >= lo && v <= hi))
        bad(QStringLiteral("Number out of range: ") + l);
    return v;
}

void readKeyLine(const QString &l, GraphFileData &d)
{
    // Percentages are kept as single-precision 0.01 % units; a period gives
    // a break time of four periods in whole ms (a 32-bit integer); dates
    // are day serials of years 100 to 9999.
    constexpr double kPercent = 3.4e36;
    constexpr double kPeriod = 536870911.0;
    constexpr double kFirstDay = -657434.0, kLastDay = 2958466.0;
    auto is = [&](const char *key) { return l.startsWith(QLatin1String(key)); };
    auto num = [&](const char *key) { return numberWord(firstValueWord(l, QLatin1String(key))); };
    auto lng = [&](const char *key) { return longWord(firstValueWord(l, QLatin1String(key))); };
    auto pct = [&](const char *key) { return within(num(key), -kPercent, kPercent, l) * 100; };
    auto int16 = [&](const char *key) { return int32_t(within(lng(key), INT16_MIN, INT16_MAX, l)); };
    if (is("#CURVECOLOR=")) {
        std::array<QStringView, kMaxWords> w;
        int count = 0;
        if (!splitWords(QStringView(l), w, count) || count != 4)
            return;
        const int32_t n = longWord(w[1]);
        if (n < 1 || n > 6)
            return;
        d.curveColors[size_t(n)] = {true, longWord(w[2]), longWord(w[3])};
    } else if (is("#ACTTYPE=")) {
        d.actType = int16_t(int16("#ACTTYPE="));
    } else if (is("#TSAMP=")) {
        d.timeInterval = within(num("#TSAMP="), -kPeriod, kPeriod, l);
        d.hasTimeInterval = true;
    } else if (is("#SDATE=")) {
        d.startDateTime = within(num("#SDATE="), kFirstDay, kLastDay, l);
    } else if (is("#EDATE=")) {
        d.endDateTime = within(num("#EDATE="), kFirstDay, kLastDay, l);
    } else if (is("#TAG=")) {
        d.tag = valueText(l, QStringLiteral("#TAG="));
    } else if (is("#SERIAL=")) {
        d.serial = valueText(l, QStringLiteral("#SERIAL="));
    } else if (is("#DESC=")) {
        d.desc = valueText(l, QStringLiteral("#DESC="));
    } else if (is("#MSG=")) {
        d.msg = valueText(l, QStringLiteral("#MSG="));
    } else if (is("#DEADBAND=")) {
        d.deadBand = pct("#DEADBAND=");
    } else if (is("#LIMINF=")) {
        d.limInf = pct("#LIMINF=");
    } else if (is("#LIMSUP=")) {
        d.limSup = pct("#LIMSUP=");
    } else if (is("#QEXINFEN=")) {
        d.qExitInfEnabled = lng("#QEXINFEN=") != 0;
    } else if (is("#QEXSUPEN=")) {
        d.qExitSupEnabled = lng("#QEXSUPEN=") != 0;
    } else if (is("#QEXINF=")) {
        d.qExitInf = pct("#QEXINF=");
    } else if (is("#QEXSUP=")) {
        d.qExitSup = pct("#QEXSUP=");
    } else if (is("#OPTINF=")) {
        d.optionInf = int16("#OPTINF=");
    } else if (is("#OPTSUP=")) {
        d.optionSup = int16("#OPTSUP=");
    } else if (is("#TRCURVE=")) {
        d.transferCurve = int16("#TRCURVE=");
    } else if (is("#TESTTYPE=")) {
        d.testType = lng("#TESTTYPE=");
    }
}

// Reads one sample into slot n of the values and colours, which the
// caller has sized (zero-filled) for every line of the file.
template <typename View>
void readSampleLine(View l, bool layoutB, GraphFileData &d, size_t n)
{
    std::array<View, kMaxWords> words;
    int count = 0;
    if (!splitWords(l, words, count))
        bad(QStringLiteral("More than 20 numbers"));
    // A number that is not negative is written with a blank before it, so
    // words[0] is empty and the first number is word 1; a line that starts
    // with a negative number has it in words[0]. Both read the same.
    const int shift = words[0].isEmpty() ? 0 : 1;
    count += shift;
    auto w = [&](int k) { return words[size_t(k - shift)]; };
    const int need = layoutB ? 11 : 7;
    if (count <= need)
        bad(QStringLiteral("Line too short"));
    int32_t *v = d.values.data() + n * GraphFileData::kStride;
    const int nv = layoutB ? 10 : 6;
    for (int k = 0; k < nv; ++k)
        v[k] = longWord(w(k + 1));
    const int32_t colour = longWord(w(nv + 1));
    if (colour < 0 || colour > 255)
        bad(QStringLiteral("Colour byte %1 out of range").arg(colour));
    d.colours[n] = uint8_t(colour);
    if (!layoutB) {
        // Once a sample carries the digital-input column the file has it;
        // a later line without it reads 0 there, so that nothing read is
        // dropped when the graph is saved again.
        if (count >= 9 && !w(8).isEmpty()) {
            d.diEnabled = true;
            v[7] = longWord(w(8));
        }
    }
}

} // namespace

namespace {

GraphFileLoadError lineError(const QString &reason, const QString &shown, qsizetype line)
{
    return {GraphFileLoadError::BadLine,
            QStringLiteral("Error Loading Graph\r\n%1 (file \"%2\", line %3)").arg(reason, shown).arg(line), int(line)};
}

// Whether a line holds nothing but blanks (what trimming text removes).
bool isBlankLine(QByteArrayView l)
{
    for (const char c : l) {
        const auto b = static_cast<unsigned char>(c);
        if (b != ' ' && (b < 0x09 || b > 0x0D) && b != 0xA0)
            return false;
    }
    return true;
}

// Words of a line as DividiParole counts them: one, and one more for each
// run of blanks.
qsizetype wordCount(QByteArrayView l)
{
    qsizetype n = 1;
    for (qsizetype i = 0; i < l.size(); ++i)
        if (l[i] == ' ' && (i == 0 || l[i - 1] != ' '))
            ++n;
    return n;
}

// The samples a file may hold, from the line length of its first block
// (doubled later when more come): a slot a line, but no more than a sample
// line of 32 bytes would give, so a file of empty lines does not size the
// vectors for samples it cannot hold.
size_t roomForSamples(QIODevice &dev)
{
    dev.seek(0);
    const QByteArray first = dev.read(std::min<qint64>(dev.size(), 1 << 20));
    dev.seek(0);
    const auto ends = size_t(std::count(first.cbegin(), first.cend(), '\n'));
    const auto size = size_t(dev.size());
    const size_t lines = first.size() < qsizetype(size) && !first.isEmpty()
                             ? size_t(double(ends) * double(size) / double(first.size()) * 1.05)
                             : ends;
    return std::min(lines + 16, size / 32 + 16);
}

bool parseDevice(QIODevice &dev, int32_t testType, GraphFileData &out, GraphFileLoadError &err,
                const QString &fileName)
{
    const QString shown = QFileInfo(fileName).fileName();
    GraphFileData d;
    qsizetype n = 0;       // lines read
    qsizetype blankAt = 0; // first of the empty lines not yet followed by another line
    try {
        int16_t idFormat = 0, idDevice = 0, actType = 2;
        {
            ByteSource head(dev);
            prescan(head, idFormat, idDevice, actType, n);
        }
        n = 0;
        d.idFormat = idFormat;
        d.family = familyOfDevice(idDevice);
        if (idFormat == 0) {
            // A probe values file of the position graphs.
            const QStringList lines = textLines(dev);
            bool any = false;
            for (const QString &l : lines)
                any = any || !l.trimmed().isEmpty();
            if (!any) {
                err = {GraphFileLoadError::NotOpen, QStringLiteral("File ") + shown + QStringLiteral(" Not exists"), 0};
                return false;
            }
            ProbeValues pv;
            ProbeLoadError pe;
            if (!parseProbeValues(lines, 0, pv, pe, fileName)) {
                err = {GraphFileLoadError::BadLine, pe.description, pe.line};
                return false;
            }
            d.deadBand = pv.deadBand;
            d.hasPanel = pv.hasPanel;
            d.panelCheck = pv.check;
            d.panelColour = pv.colour;
            d.values.reserve(pv.samples.size() * GraphFileData::kStride);
            for (const auto &s : pv.samples) {
                d.values.insert(d.values.end(), s.begin(), s.end());
                d.values.insert(d.values.end(), GraphFileData::kStride - s.size(), 0);
                d.colours.push_back(0);
            }
            out = std::move(d);
            return true;
        }
        if (idFormat != 1 || d.family == FamilyUnset) {
            err = {GraphFileLoadError::UnknownDevice, QStringLiteral("File Not Supported - Unknown Device"), 0};
            return false;
        }
        d.actType = 2; // a file without "#ACTTYPE=" shows a double-effect actuator
        const bool b = d.layoutB();
        // A slot for a sample on every line at once, so the vectors do not
        // grow a line at a time; cut to the samples read at the end.
        const size_t room = roomForSamples(dev);
        d.values.resize(room * GraphFileData::kStride);
        d.colours.resize(room);
        size_t samples = 0;
        ByteLines lines(dev);
        QByteArrayView l;
        while (lines.next(l)) {
            ++n;
            // Empty lines at the end (an editor's last line end) are no
            // samples; one followed by anything else is a damaged line.
            if (isBlankLine(l)) {
                if (blankAt == 0)
                    blankAt = n;
                continue;
            }
            if (blankAt != 0) {
                n = blankAt;
                bad(QStringLiteral("Empty line"));
            }
            if (l.startsWith("#START_DESC")) {
                QStringList desc;
                while (lines.next(l)) {
                    ++n;
                    if (l.startsWith("#END_DESC"))
                        break;
                    desc << textOf(l.startsWith('\\') ? l.sliced(1) : l);
                }
                d.description = desc.join(QStringLiteral("\r\n"));
                continue;
            }
            if (l.startsWith('#')) {
                if (wordCount(l) > kMaxKeyWords)
                    bad(QStringLiteral("More than %1 words").arg(kMaxKeyWords));
                readKeyLine(textOf(l), d);
            } else {
                if (samples == d.colours.size()) {
                    d.colours.resize(samples * 2);
                    d.values.resize(samples * 2 * GraphFileData::kStride);
                }
                readSampleLine(l, b, d, samples++);
            }
        }
        d.values.resize(samples * GraphFileData::kStride);
        d.colours.resize(samples);
    } catch (const LineError &e) {
        err = lineError(e.reason, shown, e.line > 0 ? e.line : n);
        return false;
    } catch (const VbError &e) {
        err = lineError(e.description, shown, n);
        return false;
    }
    if (testType != 0) {
        // The test's section reader finds the type by its own rule (it also
        // reads the description block and takes the word after a blank);
        // a file both do not read as that test is refused before its
        // window reads anything, so no window shows a section it did not
        // read with a loaded graph.
        const QStringList all = textLines(dev);
        if (d.testType != testType || LeggiSezioneTest(all, testType, nullptr) != testType) {
            err = {GraphFileLoadError::WrongTest,
                   QStringLiteral("File ") + shown + QStringLiteral(" is not a ") + NomeTipoTest(testType) +
                       QStringLiteral(" test"),
                   0};
            return false;
        }
        // A section value the test's inputs refuse is a bad line: the
        // file is refused before any window reads from it.
        QString refused;
        int32_t refusedLine = 0;
        if (!VerificaDatiTest(testType, all, refused, refusedLine)) {
            err = lineError(refused, shown, refusedLine);
            return false;
        }
        int32_t found = 0;
        CaricaDatiTest(testType, all, found);
    }
    out = std::move(d);
    return true;
}

} // namespace

bool parseGraphFile(const QStringList &lines, int32_t testType, GraphFileData &out, GraphFileLoadError &err,
                    const QString &fileName)
{
    bool any = false;
    for (const QString &l : lines)
        any = any || !l.trimmed().isEmpty();
    if (!any) {
        err = {GraphFileLoadError::NotOpen,
               QStringLiteral("File ") + QFileInfo(fileName).fileName() + QStringLiteral(" Not exists"), 0};
        return false;
    }
    QByteArray bytes;
    for (const QString &l : lines) {
        bytes += toCp1252(l);
        bytes += "\r\n";
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return parseDevice(buffer, testType, out, err, fileName);
}

bool loadGraphFile(const QString &path, int32_t testType, GraphFileData &out, GraphFileLoadError &err)
{
    // Read a block at a time and checked whole before anything of it is
    // handed back.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0) {
        err = {GraphFileLoadError::NotOpen,
               QStringLiteral("File ") + QFileInfo(path).fileName() + QStringLiteral(" Not exists"), 0};
        return false;
    }
    // A file far larger than any graph is refused before it is read (a
    // test's file is also held as text whole while its section is read).
    if (f.size() > kGraphFileKind.maxBytes) {
        err = {GraphFileLoadError::TooLarge, fileTooLargeText(path, f.size(), kGraphFileKind), 0};
        return false;
    }
    return parseDevice(f, testType, out, err, path);
}

void graphSamplesFromCurveSet(clsDataGraph &set, GraphFileData &data)
{
    data.values.clear();
    data.colours.clear();
    std::vector<int32_t> v(11, 0);
    uint8_t colore = 0;
    const bool b = data.layoutB();
    for (bool first = true; b ? set.GetAllCurveNextPoint(first, v, colore) : set.GetNextPoint(first, v, colore);
         first = false) {
        const size_t at = data.values.size();
        data.values.resize(at + GraphFileData::kStride, 0);
        int32_t *dst = data.values.data() + at;
        if (b) {
            for (size_t k = 0; k < 10 && k < v.size(); ++k)
                dst[k] = v[k];
        } else {
            for (size_t k = 0; k < 6 && k < v.size(); ++k)
                dst[k] = v[k];
            dst[7] = v.size() > 6 ? v[6] : 0; // the seventh packed value: status and digital input
        }
        data.colours.push_back(colore);
    }
}

void graphSamplesToCurveSet(const GraphFileData &data, clsDataGraph &set, const std::function<void()> &between,
                            size_t chunk)
{
    set.TimeType(TimeFromStart);
    const size_t n = data.sampleCount();
    if (chunk == 0)
        chunk = n;
    for (size_t i = 0; i < n; ++i) {
        if (between && i > 0 && i % chunk == 0)
            between();
        set.SetActualColor(data.colours[i]);
        set.AddPoint(std::span<const int32_t>(data.values.data() + i * GraphFileData::kStride, GraphFileData::kStride));
    }
    set.TimeType(TimeContinuous);
}

/*
 * Reads the sixteen points from their texts, adjusts them, derives the effective curve and
 * converts tables to and from bytes. CurvePoints holds text, so calculations parse it through x()
 * and y() and write results back at two decimals; later steps see the rounded value. neighbourRule
 * only returns a value, while straightLine and recomputeAutoPoints change the points in place.
 * File reading runs through firstLines, fileLines and lineWords in that order, and bad content
 * comes back in FileRead instead of as an exception.
 */
#include "device/curve_editor.h"

#include "common/cp1252.h"
#include "common/vb.h"
#include "device/send_outcome.h"
#include "params/text_helpers.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace curve {

namespace {

QString fmt2(double v) { return Format(v, QStringLiteral("0.00")); }

bool validIndex(int i) { return i >= 1 && i <= kPoints; }

} // namespace

// An index outside 1..16 reads 0 without touching the arrays. The text is parsed on each call, so
// a caller that rewrites a point must first save any old value it still needs.
float CurvePoints::x(int i) const { return validIndex(i) ? ValPuntoSingle(tx[size_t(i)]) : 0.0f; }
float CurvePoints::y(int i) const { return validIndex(i) ? ValPuntoSingle(ty[size_t(i)]) : 0.0f; }

CurvePoints linearPoints(const std::array<float, kPoints + 1> &y)
{
    CurvePoints p;
    for (int i = 1; i <= kPoints; ++i) {
        // Sixteen points have fifteen gaps: point 2 becomes "6.67" and is read back as 6.67, not
        // 6.6667.
        p.tx[size_t(i)] = fmt2(100.0 * (i - 1) / 15.0);
        p.ty[size_t(i)] = fmt2(y[size_t(i)]);
    }
    return p;
}

namespace {

// The neighbour rule's value and the last bound that set it.
enum class RuleBound { None, Low, High, BelowX, AboveX };

std::pair<float, RuleBound> applyNeighbourRule(const CurvePoints &p, int16_t type, int16_t ip, float y)
{
    float low, high;
    if (ip < 2) {
        // The fixed outer limits, moved inwards by 0.5, give the -6.17 and 106.17 that
        // neighbourRuleReason spells out, so the numbers must change together.
        low = -6.67f;
        high = p.y(2);
    } else if (ip >= 16) {
        low = p.y(15);
        high = 106.67f;
    } else {
        low = p.y(ip - 1);
        high = p.y(ip + 1);
    }
    float r = y;
    RuleBound bound = RuleBound::None;
    // The lower bound is tested first and ends the choice. Between neighbours at 40 and 40.6, a Y
    // of 40.2 becomes 40.5, although that is only 0.1 below the upper one.
    if (r < low + 0.5f) {
        r = low + 0.5f;
        bound = RuleBound::Low;
    } else if (r + 0.5f > high) {
        r = high - 0.5f;
        bound = RuleBound::High;
    }
    // Feedback linearization keeps a point within 10 % of its input.
    if (type == 15) {
        // This limit comes after the neighbours and overrides them: with X at 33.33, a value
        // raised to 47.5 by the point below ends at 43.33. The index is clamped because x() would
        // read 0 outside 1..16.
        const float x = p.x(ip < 1 ? 1 : (ip > 16 ? 16 : ip));
        if (r < x - 10) {
            r = x - 10;
            bound = RuleBound::BelowX;
        } else if (r > x + 10) {
            r = x + 10;
            bound = RuleBound::AboveX;
        }
    }
    // The two rules can cancel out: Y 40 raised to 50 by a neighbour returns to 40 when X is 30,
    // and then there is no change to explain.
    return {r, r == y ? RuleBound::None : bound};
}

} // namespace

float neighbourRule(const CurvePoints &p, int16_t type, int16_t ip, float y)
{
    return applyNeighbourRule(p, type, ip, y).first;
}

QString neighbourRuleReason(const CurvePoints &p, int16_t type, int16_t ip, float y)
{
    const auto [r, bound] = applyNeighbourRule(p, type, ip, y);
    QString why;
    switch (bound) {
    case RuleBound::None: return QString();
    case RuleBound::Low:
        why = ip < 2 ? QStringLiteral("not below -6.17") : QStringLiteral("at least 0.50 above point %1").arg(ip - 1);
        break;
    case RuleBound::High:
        why = ip >= 16 ? QStringLiteral("not above 106.17") : QStringLiteral("at least 0.50 below point %1").arg(ip + 1);
        break;
    case RuleBound::BelowX:
    case RuleBound::AboveX: why = QStringLiteral("within 10 of its X (%1)").arg(fmt2(double(p.x(ip)))); break;
    }
    return QStringLiteral("Point %1: %2 changed to %3, %4").arg(ip).arg(fmt2(double(y)), fmt2(double(r)), why);
}

void straightLine(CurvePoints &p, int16_t &s, int16_t &e)
{
    if (s < 1)
        s = 1;
    if (e > 16)
        e = 16;
    // Returning here keeps the caller's s and e, so a later call can still complete the pair.
    if (s == e)
        return;
    // A start above 16 or an end below 1 is not clamped and changes no point. A start after the
    // end leaves the loop empty. In both cases s and e are still reset below.
    if (validIndex(s) && validIndex(e)) {
        const float ys = p.y(s), ye = p.y(e), xs = p.x(s), xe = p.x(e);
        // Equal X at the ends has no line through them: nothing changes.
        if (xe != xs) {
            const float m = (ye - ys) / (xe - xs);
            const float q = ys - xs * m;
            for (int i = s + 1; i <= e - 1; ++i) {
                // X is spread evenly by index, and the X texts of the points between are not
                // consulted. From (0, 0) at point 1 to (40, 80) at point 5, point 2 is taken at X
                // 10 and gets 20.00.
                const float x = (xe - xs) * float(i - s) / float(e - s) + xs;
                p.ty[size_t(i)] = fmt2(double(x * m + q));
                p.set[size_t(i)] = false;
            }
        }
    }
    s = -1;
    e = -1;
}

void interpolateSegment(CurvePoints &p, int a, int b)
{
    if (b == a + 1 || !validIndex(a) || !validIndex(b))
        return;
    const float dx = p.x(b) - p.x(a);
    if (dx == 0)
        return;
    const float ya = p.y(a), dy = p.y(b) - ya, xa = p.x(a);
    // Point b is rewritten too, which brings its text to two decimals ("50" becomes "50.00"). Its
    // Y was already taken into dy before the loop.
    for (int k = a + 1; k <= b; ++k)
        p.ty[size_t(k)] = fmt2(double(ya + (p.x(k) - xa) * dy / dx));
}

void recomputeAutoPoints(CurvePoints &p)
{
    // Points 1 and 16 serve as ends whether they are Set or not. With only point 6 Set, the
    // segments are 1 to 6 and 6 to 16.
    int a = 1;
    for (int i = 2; i <= 16; ++i) {
        if (p.set[size_t(i)] || i == 16) {
            interpolateSegment(p, a, i);
            a = i;
        }
    }
}

namespace {

// x where the segment from point a to point b meets the level, from the raw
// Y values; false when the segment has no such single point.
bool crossing(const CurvePoints &p, int a, int b, float level, float &xc)
{
    const float dx = p.x(b) - p.x(a);
    if (dx == 0)
        return false;
    const float m = (p.y(b) - p.y(a)) / dx;
    // A flat segment would divide by zero below. The result is not checked against the segment's
    // ends, so callers ask only where the curve passes the level. From (20, 10) to (30, 30), level
    // 20 gives X 25.
    if (m == 0 || !std::isfinite(m))
        return false;
    const float q = p.y(a) - p.x(a) * m;
    xc = (level - q) / m;
    return std::isfinite(xc);
}

} // namespace

// Walks the points from left to right, replacing Y values beyond a drawn level and inserting the
// crossing where the curve rises through it. Falling back through a level inserts nothing. On
// failure the points gathered so far stay in the result, so callers must test failed first.
EffectiveCurve effectiveCurve(const CurvePoints &p, const LevelInput &in)
{
    EffectiveCurve r;
    auto add = [&r](float x, float y) {
        if (r.points.size() < size_t(kMaxEffectivePoints))
            r.points.emplace_back(x, y);
    };
    if ((in.closeMode == 1 || in.closeMode == 2) && in.closeIsNumber) {
        r.closeDrawn = true;
        r.closeLevel = in.closeLevel;
    }
    if ((in.openMode == 1 || in.openMode == 2) && in.openIsNumber) {
        r.openDrawn = true;
        r.openLevel = in.openLevel;
    }
    if (!r.closeDrawn && !r.openDrawn)
        return r;

    // The close walk runs up to the first point not below the close level
    // when the open walk is to follow; the open walk then starts after that
    // point when it was added, at it when it was left out.
    int openStart = 1;
    if (r.closeDrawn) {
        const bool cutOff = in.closeMode == 2;
        int lastBelow = 0;
        // If every point lies below the close level, this value stands and the open walk has
        // nothing to do.
        openStart = kPoints + 1;
        for (int i = 1; i <= kPoints; ++i) {
            float y = p.y(i);
            bool ending = false;
            if (y < r.closeLevel) {
                y = cutOff ? 0.0f : r.closeLevel;
                lastBelow = i;
            } else {
                // Only a step up from a point below the level needs a crossing. With level 10
                // between (6.67, 6.67) and (13.33, 13.33) it lies at X 10: "Cut Off" adds (10, 0)
                // and then (10, 10), a vertical jump, while "Limit" adds just (10, 10).
                if (i > 1 && lastBelow == i - 1) {
                    float xc;
                    if (!crossing(p, i - 1, i, r.closeLevel, xc)) {
                        r.failed = true;
                        return r;
                    }
                    if (cutOff)
                        add(xc, 0);
                    add(xc, r.closeLevel);
                }
                ending = r.openDrawn;
            }
            // Without a drawn open level, openLevel keeps its default of 100, so a point at 106 is
            // left out here.
            if (y <= r.openLevel) {
                add(p.x(i), y);
                if (ending) {
                    openStart = i + 1;
                    break;
                }
            } else if (ending) {
                openStart = i;
                break;
            }
        }
    }
    if (r.openDrawn) {
        const bool cutOff = in.openMode == 2;
        int lastAtOrBelow = -1;
        // When the walk starts above the open level, the point before it counts as the last one
        // not above, so the crossing between them is still added. For point 1 there is none, which
        // the test j > 1 below ensures.
        if (openStart <= kPoints && p.y(openStart) > r.openLevel)
            lastAtOrBelow = openStart - 1;
        for (int j = openStart; j <= kPoints; ++j) {
            const float y = p.y(j);
            float value;
            if (y <= r.openLevel) {
                lastAtOrBelow = j;
                value = y;
            } else {
                value = cutOff ? 100.0f : r.openLevel;
                if (j > 1 && lastAtOrBelow == j - 1) {
                    float xc;
                    if (!crossing(p, j - 1, j, r.openLevel, xc)) {
                        r.failed = true;
                        return r;
                    }
                    // The level comes before 100 so that the jump is drawn upwards: a cut-off at
                    // 90 gives (90, 90), (90, 100) and then the point itself at 100.
                    add(xc, r.openLevel);
                    if (cutOff)
                        add(xc, 100);
                }
                lastAtOrBelow = -1;
            }
            add(p.x(j), value);
        }
    }
    return r;
}

double gridStep(double extent)
{
    const double t = extent / 10;
    double step = t >= 5 ? 1 : 0.5;
    // The later tests override the earlier ones, so their order matters: an extent of 30 gives
    // 0.5, 15 gives 0.2 and 5 gives 0.1.
    if (t < 2)
        step = 0.2;
    if (t < 1)
        step = 0.1;
    return step;
}

std::vector<QString> gaugeRow(double start, double final)
{
    const double span = std::fabs(final - start);
    QString pattern = QStringLiteral("0.00");
    if (span > 100)
        pattern = QStringLiteral("0.0");
    if (span > 1000)
        pattern = QStringLiteral("0");
    std::vector<QString> row;
    // Written as a negation so that a NaN span also returns an empty row.
    if (!(span >= 1))
        return row;
    // The step keeps its sign, so a start above the final value gives a falling row. From 4 to 20
    // the step is 16/15 and the row begins 4.00, 5.07.
    const double step = (final - start) / 15;
    for (int i = 1; i <= kPoints; ++i)
        row.push_back(Format(start + (i - 1) * step, pattern));
    return row;
}

QByteArray curveTableBytes(const CurvePoints &p)
{
    QString text;
    for (int i = 1; i <= kPoints; ++i) {
        const QString &x = p.tx[size_t(i)];
        // The second field starts at the next 14-column print zone.
        const int zone = (int(x.size()) / 14 + 1) * 14;
        // At least one blank always separates the fields: a 5-character X gets 9 blanks, and one
        // of exactly 14 gets another 14.
        text += x + QString(zone - int(x.size()), u' ') + p.ty[size_t(i)] + QStringLiteral("\r\n");
    }
    return toCp1252(text);
}

namespace {

// The lines of a file: CR LF, LF or CR end a line; a last line without an
// end counts.
QStringList fileLines(const QByteArray &bytes)
{
    QString text = fromCp1252(bytes);
    // CR LF must be replaced first, or each pair would count as two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Splits one line into its first two words, checking them.
bool lineWords(const QString &line, int lineNo, const QString &fileName, QString &w1, QString &w2, FileRead &r)
{
    std::vector<QString> words(11);
    int16_t count = 0;
    try {
        DividiParole(line, words, count);
    } catch (const VbError &e) {
        r.ok = false;
        r.errorNumber = e.number;
        r.error = QStringLiteral("%1 (file %2, line %3: more than 11 words)")
                      .arg(vbErrorDescription(e.number), fileName)
                      .arg(lineNo);
        return false;
    }
    // A missing word becomes empty and skips both checks, so blank and one-word lines are
    // accepted.
    w1 = count > 0 ? words[0] : QString();
    w2 = count > 1 ? words[1] : QString();
    for (const QString *w : {&w1, &w2}) {
        if (!w->isEmpty() && !IsNumeroPunto(*w)) {
            r.ok = false;
            r.errorNumber = vb::ErrTypeMismatch;
            r.error = QStringLiteral("%1 (file %2, line %3: \"%4\" is not a number)")
                          .arg(vbErrorDescription(vb::ErrTypeMismatch), fileName)
                          .arg(lineNo)
                          .arg(*w);
            return false;
        }
        // The value is kept as a single; one beyond it is refused here, with
        // its line, instead of failing the load without a word.
        try {
            // Called only for its exception; the callers convert the accepted words again.
            if (!w->isEmpty())
                ValPuntoSingle(*w);
        } catch (const VbError &e) {
            r.ok = false;
            r.errorNumber = e.number;
            r.error = QStringLiteral("%1 (file %2, line %3: \"%4\" is out of range)")
                          .arg(vbErrorDescription(e.number), fileName)
                          .arg(lineNo)
                          .arg(*w);
            return false;
        }
    }
    return true;
}

// Only the first maxLines lines are read; each must be a short line (a
// table line is two numbers), so a huge line is refused from its bytes
// before any of it becomes text. Returns the bytes of those lines.
bool firstLines(const QByteArray &bytes, int maxLines, const QString &fileName, QByteArray &head, FileRead &r)
{
    constexpr qsizetype kMaxLine = 4096;
    qsizetype at = 0;
    for (int line = 1; line <= maxLines && at < bytes.size(); ++line) {
        qsizetype end = at;
        // The scan stops one byte past the limit, so 4096 bytes pass, 4097 are refused, and a huge
        // line is not read to its end.
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r' && end - at <= kMaxLine)
            ++end;
        if (end - at > kMaxLine) {
            r.ok = false;
            r.errorNumber = vb::ErrTypeMismatch;
            r.error = QStringLiteral("%1 (file %2, line %3: longer than %4 characters)")
                          .arg(vbErrorDescription(vb::ErrTypeMismatch), fileName)
                          .arg(line)
                          .arg(kMaxLine);
            return false;
        }
        at = end;
        // CR LF counts as one end, as in fileLines, so line numbers agree in both.
        if (at < bytes.size() && bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n')
            at += 2;
        else if (at < bytes.size())
            ++at;
    }
    head = bytes.left(at);
    return true;
}

} // namespace

FileRead parseCurveTable(const QByteArray &bytes, const QString &fileName)
{
    FileRead r;
    QByteArray head;
    if (!firstLines(bytes, kPoints, fileName, head, r))
        return r;
    const QStringList lines = fileLines(head);
    for (int i = 0; i < lines.size() && i < kPoints; ++i) {
        QString w1, w2;
        if (!lineWords(lines[i], i + 1, fileName, w1, w2, r)) {
            // A failed read hands over no partial table.
            r.lines.clear();
            return r;
        }
        // Converting through a single gives the fields the locale's decimal separator, whichever
        // one the file used.
        r.lines.push_back({CStrSingle(ValPuntoSingle(w1)), CStrSingle(ValPuntoSingle(w2))});
    }
    return r;
}

FileRead parseTheoreticalCurve(const QByteArray &bytes, const QString &fileName)
{
    FileRead r;
    QByteArray head;
    if (!firstLines(bytes, kMaxTheoreticalPoints, fileName, head, r))
        return r;
    const QStringList lines = fileLines(head);
    for (int i = 0; i < lines.size() && i < kMaxTheoreticalPoints; ++i) {
        QString w1, w2;
        if (!lineWords(lines[i], i + 1, fileName, w1, w2, r)) {
            r.theoretical.clear();
            return r;
        }
        r.theoretical.emplace_back(ValPuntoSingle(w1), ValPuntoSingle(w2));
    }
    return r;
}

namespace {

// "point 5" or "points 5 to 9".
QString pointRange(int first, int last)
{
    return first == last
               ? QStringLiteral("point ") + QString::number(first)
               : QStringLiteral("points ") + QString::number(first) + QStringLiteral(" to ") + QString::number(last);
}

} // namespace

QString partialSendText(int sent, bool unconfirmed)
{
    sent = std::clamp(sent, 0, kPoints);
    QList<SentRun> runs;
    if (sent >= 1)
        runs.append({pointRange(1, sent) + QStringLiteral(" of this table"), ValueSent::Sent});
    int next = sent + 1;
    // With 15 sent and one unconfirmed, point 16 is named here and no "as before" run follows;
    // with all 16 sent, neither is added.
    if (unconfirmed && next <= kPoints) {
        runs.append({pointRange(next, next), ValueSent::NotConfirmed});
        ++next;
    }
    if (next <= kPoints)
        runs.append({pointRange(next, kPoints), ValueSent::AsBefore});
    return sendStoppedText(runs);
}

} // namespace curve

/*
 * Turns rich text into plain text in one forward pass. RtfPlainText checks the signature, then
 * Reader walks the bytes: run handles braces and plain characters and hands a backslash to
 * controlSymbol, which passes letters on to controlWord. Groups live on an explicit stack whose
 * top decides whether text is kept. Plain bytes gather in bytes_ until flush converts them, while
 * emitText adds characters that are already Unicode, so it flushes first to keep the reading
 * order. destinationStart_ and pendingSkip_ carry context from one token to the next.
 */
#include "valvetests/rtf_text.h"

#include "common/cp1252.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace {

// Destinations whose content is not text of the document.
const QSet<QByteArray> &skippedDestinations()
{
    static const QSet<QByteArray> s{
        "fonttbl",
        "colortbl",
        "stylesheet",
        "info",
        "pict",
        "object",
        "header",
        "footer",
        "headerl",
        "headerr",
        "headerf",
        "footerl",
        "footerr",
        "footerf",
        "footnote",
        "field",
        "fldinst",
        "themedata",
        "colorschememapping",
        "latentstyles",
        "datastore",
        "xmlnstbl",
        "listtable",
        "listoverridetable",
        "rsidtbl",
        "generator",
        "filetbl",
        "revtbl",
        "pgdsctbl",
        "template",
    };
    return s;
}

struct GroupState {
    bool skip = false; // the group's text is not shown
    int uc = 1;        // characters of ANSI stand-in after \uN
};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

class Reader {
public:
    explicit Reader(const QByteArray &d) : d_(d) {}

    QString run()
    {
        stack_.push_back(GroupState{});
        while (i_ < d_.size()) {
            const char c = d_[i_];
            if (c == '{') {
                ++i_;
                // A copy, so a skipped group also silences the groups nested in it.
                stack_.push_back(stack_.back());
                destinationStart_ = true;
            } else if (c == '}') {
                ++i_;
                // The base state is never popped, so state() has a top entry even after surplus
                // closing braces.
                if (stack_.size() > 1)
                    stack_.pop_back();
                destinationStart_ = false;
            } else if (c == '\\') {
                controlSymbol();
            } else if (c == '\r' || c == '\n') {
                // Raw line ends carry no text, and they leave destinationStart_ alone, so a
                // destination word may follow on the next line.
                ++i_;
            } else {
                ++i_;
                destinationStart_ = false;
                if (pendingSkip_ > 0) {
                    --pendingSkip_;
                    continue;
                }
                emitByte(c);
            }
        }
        flush();
        return out_;
    }

private:
    GroupState &state() { return stack_.back(); }

    void emitByte(char c)
    {
        if (!state().skip)
            bytes_ += c;
    }
    void emitText(const QString &s)
    {
        if (state().skip)
            return;
        flush();
        out_ += s;
    }
    // Text bytes are collected and converted in runs.
    void flush()
    {
        // One byte is one character in Windows-1252, so a run can be cut anywhere.
        if (!bytes_.isEmpty()) {
            out_ += fromCp1252(bytes_);
            bytes_.clear();
        }
    }

    void controlSymbol()
    {
        ++i_; // the backslash
        if (i_ >= d_.size())
            return;
        const char c = d_[i_];
        if (isLetter(c)) {
            controlWord();
            return;
        }
        ++i_;
        const bool atStart = destinationStart_;
        destinationStart_ = false;
        switch (c) {
        case '\\':
        case '{':
        case '}':
            if (!consumeStandIn())
                emitByte(c);
            break;
        case '\'': {
            // Without two hex digits nothing is consumed past the quote, and what follows is read
            // as ordinary input. \'e9 gives 14 * 16 + 9 = 233.
            const int hi = i_ < d_.size() ? hexValue(d_[i_]) : -1;
            const int lo = i_ + 1 < d_.size() ? hexValue(d_[i_ + 1]) : -1;
            if (hi >= 0 && lo >= 0) {
                i_ += 2;
                if (!consumeStandIn())
                    emitByte(char(hi * 16 + lo));
            }
            break;
        }
        case '*':
            if (atStart)
                state().skip = true; // an optional destination this reader does not know
            break;
        case '~':
            if (!consumeStandIn())
                emitText(QString(QChar(0xA0)));
            break;
        case '_':
            if (!consumeStandIn())
                emitText(QStringLiteral("-"));
            break;
        // A backslash before a line end counts as a line break. Of a CR LF pair the CR is taken
        // here and run drops the LF.
        case '\r':
        case '\n': emitText(QStringLiteral("\n")); break;
        case '\t': emitText(QStringLiteral("\t")); break;
        default: break; // other symbols (\-, \|, \:) show nothing
        }
    }

    // An ANSI stand-in of a \uN still to be skipped takes this character.
    bool consumeStandIn()
    {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return true;
        }
        return false;
    }

    void controlWord()
    {
        const qsizetype start = i_;
        while (i_ < d_.size() && isLetter(d_[i_]) && i_ - start < 32)
            ++i_;
        while (i_ < d_.size() && isLetter(d_[i_])) // an over-long word: read past it
            ++i_;
        const QByteArray word = d_.mid(start, std::min<qsizetype>(i_ - start, 32));
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        // A minus belongs to the word only when a digit follows, otherwise it stays in the input
        // as text.
        if (i_ < d_.size() && d_[i_] == '-' && i_ + 1 < d_.size() && isDigit(d_[i_ + 1])) {
            negative = true;
            ++i_;
        }
        int digits = 0;
        while (i_ < d_.size() && isDigit(d_[i_])) {
            // Ten digits fit a long long with room to spare. Later digits are read past but not
            // added, so the value cannot overflow.
            if (digits < 10)
                param = param * 10 + (d_[i_] - '0');
            ++digits;
            ++i_;
            hasParam = true;
        }
        if (negative)
            param = -param;
        if (i_ < d_.size() && d_[i_] == ' ')
            ++i_; // the delimiting blank belongs to the word
        // The flag is cleared whatever the word is, so a name such as info counts as a destination
        // only as the first word of its group.
        const bool atStart = destinationStart_;
        destinationStart_ = false;

        if (word == "par" || word == "line" || word == "row" || word == "sect" || word == "page") {
            emitText(QStringLiteral("\n"));
        } else if (word == "tab" || word == "cell") {
            emitText(QStringLiteral("\t"));
        } else if (word == "bullet") {
            emitText(QString(QChar(0x2022)));
        } else if (word == "emdash") {
            emitText(QString(QChar(0x2014)));
        } else if (word == "endash") {
            emitText(QString(QChar(0x2013)));
        } else if (word == "lquote") {
            emitText(QString(QChar(0x2018)));
        } else if (word == "rquote") {
            emitText(QString(QChar(0x2019)));
        } else if (word == "ldblquote") {
            emitText(QString(QChar(0x201C)));
        } else if (word == "rdblquote") {
            emitText(QString(QChar(0x201D)));
        } else if (word == "uc") {
            state().uc = hasParam ? int(std::clamp<long long>(param, 0, 16)) : 1;
        } else if (word == "u" && hasParam) {
            long long v = param;
            if (v < 0)
                v += 65536; // signed 16-bit form
            if (v >= 0 && v <= 0xFFFF && !(v >= 0xD800 && v <= 0xDFFF) && v != 0)
                emitText(QString(QChar(char16_t(v))));
            pendingSkip_ = state().uc;
        } else if (word == "bin" && hasParam) {
            // Binary data: skipped whole.
            const long long n = std::clamp<long long>(param, 0, d_.size() - i_);
            // n is held to the bytes that are left, so i_ cannot pass the end.
            i_ += qsizetype(n);
        } else if (atStart && skippedDestinations().contains(word)) {
            state().skip = true;
        }
    }

    // A reference: the array must outlive the reader, as the temporary in RtfPlainText does until
    // run returns.
    const QByteArray &d_;
    qsizetype i_ = 0;
    std::vector<GroupState> stack_;
    QString out_;
    QByteArray bytes_;
    bool destinationStart_ = false;
    int pendingSkip_ = 0;
};

} // namespace

QString RtfPlainText(const QByteArray &data)
{
    qsizetype k = 0;
    while (k < data.size() && (data[k] == ' ' || data[k] == '\t' || data[k] == '\r' || data[k] == '\n'))
        ++k;
    // The leading blanks are passed over for this test only. Data that is not rich text is
    // returned with them.
    if (!data.mid(k, 5).startsWith("{\\rtf"))
        return fromCp1252(data);
    QString text = Reader(data.mid(k)).run();
    // Trailing blank lines of the document are not shown.
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

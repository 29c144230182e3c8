/*
 * Delivers reports and questions from window-free code to the sinks installed in a shared hook
 * table, with stderr as the last resort for a box. SegnalaErrore is the hub: it logs the line,
 * then shows the box and calls the event log as asked, and ErroreInSub feeds it the exception
 * being handled. An installed ScriptedMsgBox answers the box functions before their hooks are
 * consulted. A question shown ahead is kept in gAhead until the next MsgBoxMessage or
 * MsgBoxSkipRetry takes it out.
 */
#include "common/msg_box_mng.h"

#include "common/cp1252.h"
#include "common/hooks.h"
#include "common/run_state_reset.h"
#include "common/text_file.h"
#include "common/vb.h"

#include <QDateTime>
#include <QFile>
#include <cstdio>
#include <exception>
#include <optional>

// While false, SegnalaErrore lets its failures reach the caller as exceptions; while true it shows
// them in a box and returns.
bool gOnError = false;
QString gFileLog;
const QString gCrLf = QStringLiteral("\r\n");
QString gTitolo;

static const RunStateReset resetReportGlobals([] {
    gOnError = false;
    gFileLog.clear();
    gTitolo.clear();
});

// Innermost live responder, or null; outer ones are reached through previous_.
static ScriptedMsgBox *gScripted = nullptr;

namespace {
// The question shown ahead and not yet waited for (MsgBoxQuestionAhead),
// with a scripted responder's answer to it.
struct QuestionAhead {
    QString text;
    int style = 0;
    QString title;
    int answer = 0;
    // The answer takes no part: text, style and title alone make two questions the same.
    bool same(const QString &t, int s, const QString &c) const { return text == t && style == s && title == c; }
};
std::optional<QuestionAhead> gAhead;
const RunStateReset resetQuestionAhead([] { gAhead.reset(); });
} // namespace

ReportHooks &reportHooks()
{
    // Built on first use, so static initialisers in other files can reach it whatever order they
    // run in.
    static ReportHooks s;
    return s;
}

// Tests start without any hook installed.
static const RunStateReset reset_reportHooks([] { reportHooks() = {}; });

ScriptedMsgBox *activeScriptedMsgBox() { return gScripted; }

// Responders nest like a stack. They must be destroyed in reverse order of construction, because
// the destructor puts previous_ back without checking that this one is still on top.
ScriptedMsgBox::ScriptedMsgBox() : previous_(gScripted) { gScripted = this; }
ScriptedMsgBox::~ScriptedMsgBox() { gScripted = previous_; }

bool ScriptedMsgBox::anyContains(const QString &part) const
{
    for (const auto &c : calls_)
        if (c.text.contains(part))
            return true;
    return false;
}

int ScriptedMsgBox::respond(const MsgBoxCall &c)
{
    // Recorded before the action runs, so boxes the action opens come later in calls_.
    calls_.push_back(c);
    if (onOpen_) {
        // The copy stays alive even if the action installs another one through onOpen.
        const auto act = onOpen_; // the action may open boxes of its own
        act(c);
    }
    // For a Message, style 260 (4 + 256) reduces to 4 and is a question, while 52 (4 + 48) is not.
    // For Api the low three bits decide, so 52 is a question and 48 is not.
    const bool question = c.kind == MsgBoxCall::SkipRetry || (c.kind == MsgBoxCall::Message && msgStyleKind(c.style) == vbYesNo) ||
                          (c.kind == MsgBoxCall::Api && (c.style & 7) != 0);
    // A plain notice uses up no scripted answer, so the script lists answers to questions alone.
    if (!question)
        return vbOK;
    if (next_ < answers_.size())
        return answers_[next_++];
    return defaultAnswer_;
}

QString reportLine(const QString &text) { return NowText() + QStringLiteral(" ") + text; }

int32_t MsgBoxApi(const QString &text, int32_t style, const QString &title)
{
    if (gScripted)
        return gScripted->respond({MsgBoxCall::Api, text, int(style), title});
    // Without an apiBox hook the text goes to stderr and the result is vbOK whatever the style.
    return callHookElse(
        reportHooks().apiBox,
        [](const QString &t, int32_t, const QString &caption) -> int32_t {
            std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(t));
            return vbOK;
        },
        text, style, title);
}

bool MsgBoxQuestionAhead(const QString &text, int16_t style, const QString &title)
{
    if (gAhead && gAhead->same(text, style, title))
        return false;
    // Stored before anything is shown, so the same question asked again from within the hook
    // returns false instead of opening twice.
    gAhead = QuestionAhead{text, style, title, 0};
    if (gScripted) {
        gAhead->answer = gScripted->respond({MsgBoxCall::Message, text, style, title});
        return true;
    }
    try {
        callHook(reportHooks().questionAhead, text, style, title);
    } catch (...) {
        // Shown or not, the question is asked again when its answer is
        // waited for.
        gAhead.reset();
    }
    return true;
}

int16_t MsgBoxMessage(const QString &text, int16_t style, const QString &title)
{
    std::optional<QuestionAhead> ahead;
    // Emptied before any box opens: the stored question serves one call, and a different message
    // discards it.
    ahead.swap(gAhead);
    if (gScripted) {
        // The responder already recorded and answered this question when it was shown ahead;
        // asking again would consume a second answer.
        if (ahead && ahead->same(text, style, title))
            return int16_t(ahead->answer);
        return int16_t(gScripted->respond({MsgBoxCall::Message, text, style, title}));
    }
    // Stays 0 if the box throws, so a Yes/No caller then gets neither vbYes nor vbNo.
    int16_t result = 0;
    try {
        result = int16_t(callHookElse(reportHooks().msgBox, MsgBoxApi, text, style, title));
    } catch (...) {
        int n;
        QString d;
        currentErrorInfo(n, d);
        MsgBoxApi(QStringLiteral("Error %1 in Sub 'MsgBoxMessage'").arg(n) + gCrLf + d, vbExclamation, title);
    }
    if (msgStyleKind(style) != vbYesNo)
        return vbOK;
    return result;
}

int16_t MsgBoxSkipRetry(const QString &text, const QString &title)
{
    gAhead.reset();
    if (gScripted)
        return int16_t(gScripted->respond({MsgBoxCall::SkipRetry, text, vbYesNo, title}));
    int16_t result = 0;
    try {
        result = int16_t(callHookElse(
            reportHooks().skipRetry,
            [](const QString &t, const QString &caption) { return MsgBoxApi(t, vbYesNo, caption); }, text, title));
    } catch (...) {
        int n;
        QString d;
        currentErrorInfo(n, d);
        MsgBoxApi(QStringLiteral("Error %1 in Sub 'MsgBoxSkipRetry'").arg(n) + gCrLf + d, vbExclamation, title);
    }
    return result;
}

static void appendToLogFile(const QString &line)
{
    if (gFileLog.isEmpty())
        throw VbError(vb::ErrPathNotFound);
    // Unbuffered and whole or not at all: a line reported as logged is in
    // the file, and a full disk leaves no torn line behind.
    QFile f(gFileLog);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw VbError(vb::ErrPathFile, vbErrorDescription(vb::ErrPathFile) + QStringLiteral(" (") + gFileLog +
                                           QStringLiteral(": ") + f.errorString() + QStringLiteral(")"));
    // The line break goes in the same append as the text, so both are written or neither is.
    const TextFileResult r = appendBytesWhole(f, toCp1252(line + gCrLf));
    if (!r.ok)
        throw VbError(vb::ErrDiskFull, vbErrorDescription(vb::ErrDiskFull) + QStringLiteral(" (") + r.error +
                                           QStringLiteral(")"));
}

void SegnalaErrore(const QString &text, int32_t style, const QString &title, bool toFile, bool toEventLog,
                   bool toMsgBox)
{
    // A log file that cannot be written is reported after the rest of the
    // report has been delivered, so the box and the event line are not lost.
    int fileErr = 0;
    QString fileErrText;
    try {
        // Built once, so the message log and the file carry the same time.
        const QString line = reportLine(text);
        callHook(reportHooks().messageLog, line);
        if (toFile) {
            // Catches VbError alone; any other exception goes to the outer handler and ends the
            // report there.
            try {
                appendToLogFile(line);
            } catch (const VbError &e) {
                fileErr = e.number;
                fileErrText = e.description;
            }
        }
        // The style travels on to the box and the event log as a 16-bit integer.
        if (style < -32768 || style > 32767)
            throw VbError(vb::ErrOverflow);
        // The range check has passed, so the cast keeps the value. A style of 40000 has already
        // thrown, after the line was logged but before any box.
        if (toMsgBox)
            MsgBoxMessage(text, int16_t(style), title);
        if (toEventLog)
            callHook(reportHooks().eventLog, text, int16_t(style), title);
    } catch (...) {
        // Rethrowing here leaves before the fileErr check, so a log file error noted earlier gives
        // way to this one.
        if (!gOnError)
            throw;
        int n;
        QString d;
        currentErrorInfo(n, d);
        MsgBoxApi(QStringLiteral("Error %1 in Sub 'SegnalaErrore'").arg(n) + gCrLf + d, vbExclamation,
                  QStringLiteral("Log Message"));
    }
    if (fileErr != 0) {
        if (!gOnError)
            throw VbError(fileErr, fileErrText);
        MsgBoxApi(QStringLiteral("Error %1 in Sub 'SegnalaErrore'").arg(fileErr) + gCrLf + fileErrText, vbExclamation,
                  QStringLiteral("Log Message"));
    }
}

void currentErrorInfo(int &number, QString &description)
{
    number = 0;
    description.clear();
    const std::exception_ptr p = std::current_exception();
    if (!p)
        return;
    // Rethrown just to sort it by type. std::bad_alloc derives from std::exception, so its handler
    // has to come first.
    try {
        std::rethrow_exception(p);
    } catch (const VbError &e) {
        number = e.number;
        description = e.description;
    } catch (const std::bad_alloc &) {
        number = 7;
        description = vbErrorDescription(7);
    } catch (const std::exception &e) {
        number = 5;
        description = QString::fromLocal8Bit(e.what());
    } catch (...) {
        number = 5;
        description = vbErrorDescription(5);
    }
}

void ErroreInSub(const QString &procName, int number, const QString &description)
{
    const QString text = QStringLiteral("Error ") + QString::number(number) + QStringLiteral(" in Sub ") + procName + gCrLf +
                         description;
    SegnalaErrore(text, vbOKOnly, QString(), false, false, true);
    callHook(reportHooks().restoreCursor);
}

void ErroreInSub(const QString &procName)
{
    // Must run inside a catch block; elsewhere the number is 0 and the description empty.
    int n;
    QString d;
    currentErrorInfo(n, d);
    ErroreInSub(procName, n, d);
}

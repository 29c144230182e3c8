// The tool's one way to tell the user about errors, warnings and questions.
// SegnalaErrore writes every report to the message log and, as the caller
// asks, to the log file, a message box and the event log. The windows that
// show these (message box, message log, event log) install themselves as
// sinks, so the window-free code of the tool can report as well.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// Message box styles and answers (values of the original message-box flags).
// A default-button flag is added to the buttons and icon of a style:
// vbYesNo | vbDefaultButton2 asks Yes/No with No as the button that Return
// presses (questions whose Yes throws work away).
enum MsgStyle : int16_t {
    vbOKOnly = 0,
    vbYesNo = 4,
    vbCritical = 16,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
};
enum MsgAnswer : int16_t { vbOK = 1, vbYes = 6, vbNo = 7 };
// The default-button bits of a style (0 the first button, 256 the second).
constexpr int kMsgDefaultButtonMask = 0x300;
// The style without its default-button bits: what picks icon and buttons.
constexpr int msgStyleKind(int style) { return style & ~kMsgDefaultButtonMask; }
// True when the style makes the second button the default one.
constexpr bool msgSecondButtonDefault(int style) { return (style & kMsgDefaultButtonMask) == vbDefaultButton2; }

// --- Report globals ----------------------------------------------------------
extern bool gOnError;         // error handlers are armed (set at start-up)
extern QString gFileLog;      // full path of the log file "NMQZ.log"
extern const QString gCrLf;   // carriage return and line feed
extern QString gTitolo;       // application title by device family (message box titles)

void SegnalaErrore(const QString &text, int32_t style, const QString &title, bool toFile, bool toEventLog,
                   bool toMsgBox);
// Style 4 (alone or with vbDefaultButton2) asks Yes/No and returns 6 or 7;
// every other style shows the text without blocking and returns 1 (OK).
int16_t MsgBoxMessage(const QString &text, int16_t style, const QString &title);
// A Yes/No question shown at once whose answer can only be waited for
// later: asked inside a device exchange, which runs no event loop of its
// own. The box comes up now; the MsgBoxMessage of the same question that
// follows waits for its answer instead of showing the question again. Any
// other message in between replaces it. Asked again while it is up, it
// does nothing and returns false; true when it showed the question.
bool MsgBoxQuestionAhead(const QString &text, int16_t style, const QString &title);
// Returns 6 for "Skip", 7 for "Retry".
int16_t MsgBoxSkipRetry(const QString &text, const QString &title);
// The plain system message box, used when the program's own box fails.
int32_t MsgBoxApi(const QString &text, int32_t style, const QString &title);
// Reports the error being handled (call it inside a catch block) as
// "Error N in Sub procName" and its description, to the message log and a box.
void ErroreInSub(const QString &procName);
void ErroreInSub(const QString &procName, int number, const QString &description);
// Number and description of the error being handled (inside a catch block).
void currentErrorInfo(int &number, QString &description);

// The windows behind the reports. Each may be empty; an empty sink is skipped.
struct ReportHooks {
    std::function<void(const QString &line)> messageLog;                         // FrmNMLog.AppendLine
    std::function<void(const QString &text, int style, const QString &title)> eventLog; // ScriviLog
    std::function<int(const QString &text, int style, const QString &title)> msgBox;    // FrmMsgBox
    std::function<void(const QString &text, int style, const QString &title)> questionAhead; // FrmMsgBox
    std::function<int(const QString &text, const QString &title)> skipRetry;            // FrmMsgBox
    std::function<int(const QString &text, int style, const QString &title)> apiBox;    // system box
    std::function<void()> restoreCursor;
};
ReportHooks &reportHooks();

// The line of the message log and the log file: date and time, a blank, text.
QString reportLine(const QString &text);

// A scripted responder for tests: while one is installed every message box
// is recorded and answered from the script instead of being shown.
struct MsgBoxCall {
    enum Kind { Message, SkipRetry, Api } kind = Message;
    QString text;
    int style = 0;
    QString title;
};

class ScriptedMsgBox {
public:
    ScriptedMsgBox();
    ~ScriptedMsgBox();
    ScriptedMsgBox(const ScriptedMsgBox &) = delete;
    ScriptedMsgBox &operator=(const ScriptedMsgBox &) = delete;
    // Answers given to questions in order; when the script runs out the
    // default answer is used.
    void answer(int a) { answers_.push_back(a); }
    void setDefaultAnswer(int a) { defaultAnswer_ = a; }
    const std::vector<MsgBoxCall> &calls() const { return calls_; }
    void clear() { calls_.clear(); }
    bool anyContains(const QString &part) const;
    // Runs when a box opens, before it is answered: what a test does here
    // happens while the box is open (the device restarts, the link goes).
    void onOpen(std::function<void(const MsgBoxCall &)> act) { onOpen_ = std::move(act); }
    int respond(const MsgBoxCall &c);

private:
    std::vector<MsgBoxCall> calls_;
    std::vector<int> answers_;
    size_t next_ = 0;
    int defaultAnswer_ = vbYes;
    std::function<void(const MsgBoxCall &)> onOpen_;
    ScriptedMsgBox *previous_ = nullptr;
};
ScriptedMsgBox *activeScriptedMsgBox();

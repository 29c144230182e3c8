/*
 * Connects the report and trace hooks to the windows that serve them, and provides a Qt message
 * box that takes a numeric style and returns a numeric answer. Until installReportWindows has run,
 * its hooks do not lead here. The lambdas look their window up through form at each call and keep
 * no pointer to it between calls.
 */
#include "common/ui/report_windows.h"

#include "common/msg_box_mng.h"
#include "common/trace_sink.h"
#include "common/ui/busy_cursor.h"
#include "common/ui/forms.h"
#include "common/ui/frm_debug_hart.h"
#include "common/ui/frm_msg_box.h"
#include "common/ui/frm_nm_log.h"
#include "common/ui/scrivi_log.h"

#include <QApplication>
#include <QMessageBox>

int32_t systemMessageBox(const QString &text, int32_t style, const QString &title)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    // The style holds the icon in bits 4 to 7 and the button set in bits 0 to 3: 52 is 48 + 4, a
    // warning with Yes and No.
    switch (style & 0xF0) {
    case 16: box.setIcon(QMessageBox::Critical); break;
    case 32: box.setIcon(QMessageBox::Question); break;
    case 48: box.setIcon(QMessageBox::Warning); break;
    case 64: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    using B = QMessageBox::StandardButton;
    struct Choice {
        B button;
        int32_t result;
    };
    // The order counts: the second entry can become the default button, and the last one is the
    // fallback answer.
    std::vector<Choice> choices;
    switch (style & 0x0F) {
    case 1: choices = {{B::Ok, 1}, {B::Cancel, 2}}; break;
    case 2: choices = {{B::Abort, 3}, {B::Retry, 4}, {B::Ignore, 5}}; break;
    case 3: choices = {{B::Yes, 6}, {B::No, 7}, {B::Cancel, 2}}; break;
    case 4: choices = {{B::Yes, 6}, {B::No, 7}}; break;
    case 5: choices = {{B::Retry, 4}, {B::Cancel, 2}}; break;
    default: choices = {{B::Ok, 1}}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice &c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    // A lone OK has no second entry, so the size test keeps choices[1] in range.
    if (msgSecondButtonDefault(style) && choices.size() > 1)
        box.setDefaultButton(choices[1].button);
    // exec blocks until the box closes and gives Qt's own button value, which the table turns into
    // the result: Retry gives 4.
    const int pressed = box.exec();
    for (const Choice &c : choices)
        if (pressed == int(c.button))
            return c.result;
    // Closed without a button: Cancel where there is one, else the last.
    for (const Choice &c : choices)
        if (c.button == B::Cancel)
            return c.result;
    // Every case, the default included, fills choices, so back() has an entry to return.
    return choices.back().result;
}

void installReportWindows()
{
    ReportHooks &s = reportHooks();
    s.messageLog = [](const QString &line) { form<FrmNMLog>().AppendLine(line); };
    s.eventLog = [](const QString &text, int style, const QString &title) { ScriviLog(text, int16_t(style), title); };
    s.msgBox = [](const QString &text, int style, const QString &title) {
        return int(form<FrmMsgBox>().ShowMessage(text, int16_t(style), title));
    };
    // Returns no answer; that comes from a later msgBox call with the same text, style and title.
    s.questionAhead = [](const QString &text, int style, const QString &title) {
        form<FrmMsgBox>().ShowQuestionAhead(text, int16_t(style), title);
    };
    s.skipRetry = [](const QString &text, const QString &title) {
        return int(form<FrmMsgBox>().ShowSkipRetry(text, title));
    };
    s.apiBox = [](const QString &text, int style, const QString &title) { return int(systemMessageBox(text, style, title)); };
    s.restoreCursor = [] { restoreAllCursors(); };

    TraceHooks &t = hartTraceHooks();
    t.enabled = [] {
        frmDebugHart &w = form<frmDebugHart>();
        return w.isVisible() && w.DebugEnabled;
    };
    t.appendLine = [](const QString &line) { form<frmDebugHart>().AppendLine(line); };
}

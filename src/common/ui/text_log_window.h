// The common part of the text log windows ("NMLog", "Hart Log",
// "Graf Log"): one text area that only grows at its end, lines stamped with
// the milliseconds since the window's previous line, and a close box that
// only hides (as Escape does). The area keeps the newest kMaxLogLines lines.
#pragma once

#include <QMainWindow>
#include <QPlainTextEdit>
#include <cstdint>

class TextLogWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kMaxLogLines = 100000;

    QPlainTextEdit *RTBox = nullptr;

    // Appends t, "   msec:" and the milliseconds since the previous line of
    // this window, then a line end.
    virtual void AppendLine(const QString &t);
    // Appends t as it is, without touching the line timing.
    void AppendText(const QString &t);
    // The whole text, lines ending in CR LF.
    QString Text() const;
    // Empties the text; the line timing is kept.
    void ClearText();

    uint32_t lastLineTime() const { return lastLineTime_; }

protected:
    TextLogWindow(const QString &caption, int widthTwips, int heightTwips, QWidget *parent);
    void closeEvent(QCloseEvent *e) override;
    // Escape closes the window, as its close box does.
    void keyPressEvent(QKeyEvent *e) override;
    void appendRaw(const QString &t);

private:
    uint32_t lastLineTime_ = 0;
};

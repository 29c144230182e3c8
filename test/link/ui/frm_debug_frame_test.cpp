/*
 * Drives the frame debugger window on its own: plain bytes, ready-made frame records and sample
 * values go straight to its methods, with no port, parser or hook between. A capture test picks a
 * stop condition, checks the capture box, shows a request, then hands over an answer through
 * ShowParsedFrame or a sample through DebugValori. That order matters, because checking the box
 * empties both panes and a capture does not end while the sent pane holds a single row. What the
 * window did is read back from its labels, scroll bars, tags and the clipboard.
 */
#include "common/msg_box_mng.h"
#include "common/ui/forms.h"
#include "link/ui/frm_debug_frame.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <vector>

namespace {

class FrmDebugFrameTest : public NmqzTest {
protected:
    // The form is loaded by the first call and the same one comes back afterwards, so a test's own
    // reference and the helpers below act on one window.
    FrmDebugFrame &dbg() { return form<FrmDebugFrame>(); }
    // Starts a capture with the given stop condition and shows a request.
    void captureWithRequest(int stopCode, int nrCmdIndex = 0)
    {
        dbg().CmbWhat->setCurrentIndex(stopCode);
        dbg().CmbNrCmd->setCurrentIndex(nrCmdIndex);
        // Must come before the request is shown: checking the box clears the sent pane, and with
        // only its blank row left no answer could end the capture.
        dbg().CkCapture->setChecked(true);
        dbg().VisualizzaTxFrame(request, int(request.size()));
    }
    // A parsed answer as the raw frame parser leaves it: the received bytes,
    // the command number and the outcome.
    HartFrameRec parsed(int cmd, int errCode, int count)
    {
        HartFrameRec rec;
        // The whole answer is copied whatever count says; a smaller count only shortens what the
        // window shows. The outcome comes from errCode and is not worked out from the bytes, so
        // one answer serves every error case.
        std::copy(answer.begin(), answer.end(), rec.RxBuf.begin());
        rec.RxCount = count;
        rec.Cmd = int16_t(cmd);
        rec.ErrCode = int16_t(errCode);
        return rec;
    }
    // Eleven bytes, with the command 0x97 (151) at index 8. The last byte is the XOR of everything
    // from 0x82 on, 0x30.
    std::vector<uint8_t> request{0xFF, 0xFF, 0x82, 0x26, 0x02, 0x00, 0x00, 0x01, 0x97, 0x00, 0x30};
    std::vector<uint8_t> answer{0xFF, 0xFF, 0x86, 0x26, 0x02, 0x00, 0x00, 0x01, 0x97, 0x02, 0x00, 0x00, 0xB6};
};

// Reads one label column from row 0 down. The caller passes the pane's row count, since asking a
// control array for a row it does not have throws.
std::vector<QString> rowTexts(const ControlArray<QLabel> &column, int rows)
{
    std::vector<QString> out;
    for (int i = 0; i < rows; ++i)
        out.push_back(column(i)->text());
    return out;
}

} // namespace

TEST_F(FrmDebugFrameTest, LoadsWithAnySelectedAndNoCapture)
{
    FrmDebugFrame &w = dbg();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Frame Debugger"));
    EXPECT_FALSE(w.Capturing());
    const QStringList entries = {"Any", "Command", "Byte Timeout", "Timer Timeout", "CRC Err", "Gen. Err", "Wrong Data"};
    ASSERT_EQ(w.CmbWhat->count(), 7);
    for (int i = 0; i < 7; ++i) {
        if (i != FrmDebugFrame::StopTimerTimeout) // the program-timer entry's caption is ours
            { EXPECT_EQ(w.CmbWhat->itemText(i), entries[i]); }
    }
    EXPECT_EQ(w.CmbWhat->currentIndex(), 0);
    // The Tag holds the chosen list index as text, not the caption.
    EXPECT_EQ(w.CmbWhat->Tag, QStringLiteral("0"));
    ASSERT_EQ(w.CmbNrCmd->count(), 2);
    EXPECT_EQ(w.CmbNrCmd->itemText(0), QStringLiteral("151"));
    EXPECT_EQ(w.CmbNrCmd->itemText(1), QStringLiteral("152"));
    EXPECT_EQ(w.CmbNrCmd->currentText(), QStringLiteral("151"));
    // The window has not been shown, so isVisible would be false for any child; isVisibleTo tells
    // whether the list itself is hidden.
    EXPECT_FALSE(w.CmbNrCmd->isVisibleTo(&w));
    for (bool tx : {true, false}) {
        // A pane without a frame still has row 0, numbered but blank, so its row count is 1 and
        // never 0 here.
        EXPECT_EQ(w.rowCount(tx), 1);
        EXPECT_EQ(w.scrollOffset(tx), 0);
    }
    EXPECT_EQ(w.LbTxIndex(0)->text(), QStringLiteral("0"));
    EXPECT_EQ(w.LbTxHex(0)->text(), QString());
    EXPECT_THROW(w.LbTxDec(1), VbError);
    EXPECT_EQ(w.LbTxFrame->text(), QStringLiteral("Sent Frame"));
    EXPECT_EQ(w.LbRxFrame->text(), QStringLiteral("Received Frame"));
    EXPECT_TRUE(w.LbTxFrame->font().bold());
    EXPECT_EQ(w.CopyTx->text(), QStringLiteral("Copy"));

    // The command list appears with "Command" only; the choices land in the Tags.
    w.CmbWhat->setCurrentIndex(1);
    EXPECT_EQ(w.CmbWhat->Tag, QStringLiteral("1"));
    EXPECT_TRUE(w.CmbNrCmd->isVisibleTo(&w));
    w.CmbNrCmd->setCurrentIndex(1);
    EXPECT_EQ(w.CmbNrCmd->Tag, QStringLiteral("1"));
    w.CmbWhat->setCurrentIndex(6);
    EXPECT_EQ(w.CmbWhat->Tag, QStringLiteral("6"));
    EXPECT_FALSE(w.CmbNrCmd->isVisibleTo(&w));
}

TEST_F(FrmDebugFrameTest, FramesAreShownByteByByte)
{
    FrmDebugFrame &w = dbg();
    const std::vector<uint8_t> bytes{0x00, 0x0A, 0xFF, 0x80, 0x7F};
    struct Case { int l; size_t buffer; std::vector<QString> hex, dec; };
    const Case cases[] = {
        {5, 5, {"00", "0A", "FF", "80", "7F"}, {"0", "10", "255", "128", "127"}},
        {1, 5, {"00"}, {"0"}},
        {0, 5, {""}, {""}},
        {3, 5, {"00", "0A", "FF"}, {"0", "10", "255"}},
        {9, 2, {"00", "0A"}, {"0", "10"}},     // count beyond the buffer: cut to it
        {-4, 5, {""}, {""}},                    // negative count: nothing
    };
    for (const Case &c : cases) {
        // The span gives the buffer's size and the second argument the frame's length; the smaller
        // one decides. A length of 9 over 2 bytes gives two rows, while 0 and -4 both fall back to
        // the single blank row.
        w.VisualizzaTxFrame(std::span(bytes.data(), c.buffer), c.l);
        const int rows = w.rowCount(true);
        ASSERT_EQ(rows, int(c.hex.size())) << c.l;
        EXPECT_EQ(rowTexts(w.LbTxHex, rows), c.hex) << c.l;
        EXPECT_EQ(rowTexts(w.LbTxDec, rows), c.dec) << c.l;
        for (int i = 0; i < rows; ++i)
            EXPECT_EQ(w.LbTxIndex(i)->text(), QString::number(i));
        // Matters when a case is shorter than the one before: going from five rows to one must
        // take the labels of rows 1 to 4 away, not just blank them.
        EXPECT_FALSE(w.LbTxDec.exists(rows)) << "rows beyond the frame are removed";
    }

    // The received pane carries the verdict.
    w.VisualizzaRxFrame(bytes, 2, QStringLiteral("CRC Err"));
    EXPECT_EQ(w.LbErr->text(), QStringLiteral("CRC Err"));
    EXPECT_EQ(rowTexts(w.LbRxDec, w.rowCount(false)), (std::vector<QString>{"0", "10"}));
    // The last sent case had a negative count, which left one blank row there.
    EXPECT_EQ(w.rowCount(true), 1) << "the sent pane is not touched";
}

TEST_F(FrmDebugFrameTest, LongFramesScrollAndKeepTheirOffset)
{
    FrmDebugFrame &w = dbg();
    // The scroll bar checks use isVisible, which can be true only in a window that is shown.
    w.show();
    QApplication::processEvents();
    std::vector<uint8_t> big(201);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i);

    w.VisualizzaTxFrame(big, 115);
    ASSERT_EQ(w.rowCount(true), 115);
    const QLabel *h0 = w.LbTxHex(0);
    // The distance from one row to the next: the label's height plus a gap of 25 twips.
    const int pitch = h0->height() + twipsToPixels(25);
    // The content height allows one row more than the frame has: 115 rows give 116 pitches, plus
    // the top of row 0.
    EXPECT_EQ(w.contentHeight(true), pitch * 116 + h0->y());
    EXPECT_EQ(w.LbTxHex(114)->y(), h0->y() + 114 * pitch);
    EXPECT_EQ(w.LbTxDec(114)->text(), QStringLiteral("114"));
    EXPECT_TRUE(w.VScrollTx->isVisible());
    EXPECT_EQ(w.VScrollTx->maximum(), w.contentHeight(true));
    EXPECT_FALSE(w.VScrollRx->isVisible());

    // A frame of the whole buffer can be shown and scrolled as well.
    w.VisualizzaTxFrame(big, 201);
    EXPECT_EQ(w.rowCount(true), 201);
    EXPECT_EQ(w.VScrollTx->maximum(), pitch * 202 + h0->y());

    // Scrolling moves every row by the change of the bar's value.
    const int home = w.homeTop(true);
    // The bar's maximum is the full content height, with nothing taken off for the visible part.
    // At the maximum, row 200 therefore stands at home + 200 pitches - (202 pitches + home), two
    // pitches above the pane's top edge.
    w.VScrollTx->setValue(w.VScrollTx->maximum());
    const int offset = w.VScrollTx->maximum();
    EXPECT_EQ(w.scrollOffset(true), offset);
    EXPECT_EQ(w.LbTxDec(0)->y(), home - offset);
    EXPECT_EQ(w.LbTxDec(200)->y(), home + 200 * pitch - offset);

    // A shorter frame keeps the offset applied; the bar stays while row 0
    // lies above its home.
    w.VisualizzaTxFrame(big, 3);
    EXPECT_EQ(w.scrollOffset(true), offset);
    EXPECT_EQ(w.LbTxDec(0)->y(), home - offset);
    EXPECT_EQ(w.LbTxDec(2)->y(), home - offset + 2 * pitch);
    EXPECT_TRUE(w.VScrollTx->isVisible());
    // The height follows the new frame alone, 3 rows plus one, although the offset is still the
    // one left by the long frame.
    EXPECT_EQ(w.contentHeight(true), pitch * 4 + home);
    // Scrolling back to the top brings row 0 home and the bar goes.
    w.VScrollTx->setValue(0);
    EXPECT_EQ(w.LbTxDec(0)->y(), home);
    EXPECT_FALSE(w.VScrollTx->isVisible());

    // Dragging the thumb re-positions through the 100 ms timer.
    w.VisualizzaTxFrame(big, 115);
    w.VScrollTx->setSliderDown(true);
    w.VScrollTx->setSliderPosition(50);
    EXPECT_TRUE(w.TmrScrollTx->isActive());
    // While the thumb is held the rows stay where they are; only the timer is started.
    EXPECT_EQ(w.scrollOffset(true), 0);
    EXPECT_EQ(w.TmrScrollTx->interval(), 100);
    QElapsedTimer waited;
    waited.start();
    // The timer can fire only while events are processed. The limit of two seconds makes a timer
    // that never stops fail the test instead of hanging it.
    while (w.TmrScrollTx->isActive() && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_FALSE(w.TmrScrollTx->isActive());
    EXPECT_EQ(w.scrollOffset(true), 50);
    EXPECT_EQ(w.LbTxDec(0)->y(), home - 50);
    w.VScrollTx->setSliderDown(false);
    // Letting go of the thumb must not apply the same move a second time, which would make the
    // offset 100.
    EXPECT_EQ(w.scrollOffset(true), 50);
}

// Code 7 alone has its own text among these. The parser's -1 for an incomplete record reads as
// "Frame OK", just like 0.
TEST_F(FrmDebugFrameTest, VerdictTexts)
{
    const struct { int err; const char *text; } cases[] = {
        {-1, "Frame OK"}, {0, "Frame OK"}, {7, "CRC Err"}, {1, "Gen. Err"}, {4, "Gen. Err"},
        {5, "Gen. Err"}, {6, "Gen. Err"}, {11, "Gen. Err"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FrmDebugFrame::statusText(c.err), QString::fromLatin1(c.text)) << c.err;
}

// "Command" compares only the command number, so an answer to 152 with error 5 ends the capture as
// well. "Gen. Err" takes error 7 too, but not the incomplete -1. Codes 2, 3 and 6 are not ended by
// any answer tried here.
TEST_F(FrmDebugFrameTest, CaptureStopsOnItsCondition)
{
    // Stop code, command list entry (0 "151", 1 "152"), answer command and
    // error code, and whether the capture ends.
    const struct { int code, nr, cmd, err; bool stops; } cases[] = {
        {0, 0, 151, 0, true},   {0, 0, 151, 7, true},
        {1, 0, 151, 0, true},   {1, 0, 152, 0, false},  {1, 1, 151, 0, false}, {1, 1, 151, 7, false},
        {1, 1, 152, 5, true},
        {2, 0, 151, 7, false},  {2, 0, 151, -1, false}, {3, 0, 151, 6, false},
        {4, 0, 151, 7, true},   {4, 0, 151, 1, false},  {4, 0, 151, 0, false},
        {5, 0, 151, 1, true},   {5, 0, 151, 7, true},   {5, 0, 151, 0, false}, {5, 0, 151, -1, false},
        {6, 0, 151, 7, false},  {6, 0, 151, 5, false},
    };
    for (const auto &c : cases) {
        captureWithRequest(c.code, c.nr);
        ASSERT_TRUE(dbg().Capturing());
        dbg().ShowParsedFrame(parsed(c.cmd, c.err, int(answer.size())));
        EXPECT_EQ(!dbg().Capturing(), c.stops) << "code " << c.code << " nr " << c.nr << " cmd " << c.cmd << " err " << c.err;
        EXPECT_EQ(dbg().LbErr->text(), FrmDebugFrame::statusText(c.err));
        EXPECT_EQ(dbg().rowCount(false), int(answer.size()));
        // A case that does not stop leaves the box checked, and setChecked(true) on a checked box
        // signals no change. Unchecking it lets the next case start a new capture.
        dbg().CkCapture->setChecked(false);
    }
}

TEST_F(FrmDebugFrameTest, CaptureShowsNothingWhenOffAndNeedsARequestToEnd)
{
    FrmDebugFrame &w = dbg();
    // Off: a parsed answer does not reach the panes.
    w.ShowParsedFrame(parsed(151, 7, int(answer.size())));
    EXPECT_EQ(w.rowCount(false), 1);
    EXPECT_EQ(w.LbErr->text(), QString());

    // Switched on between a request and its answer ("Any"): the first answer
    // is shown but the capture goes on; it ends on the next answer.
    w.CkCapture->setChecked(true);
    w.ShowParsedFrame(parsed(151, 0, int(answer.size())));
    // "Any" matches this answer, but the sent pane still has just its blank row, so the stop is
    // not carried out.
    EXPECT_TRUE(w.Capturing());
    EXPECT_EQ(w.LbErr->text(), QStringLiteral("Frame OK"));
    w.VisualizzaTxFrame(request, int(request.size()));
    w.ShowParsedFrame(parsed(151, 7, 5));
    EXPECT_FALSE(w.Capturing());

    // The ended capture keeps the last request, answer and verdict.
    EXPECT_EQ(w.rowCount(true), int(request.size()));
    // Five of the thirteen bytes, as the record's count said.
    EXPECT_EQ(w.rowCount(false), 5);
    EXPECT_EQ(w.LbErr->text(), QStringLiteral("CRC Err"));
    w.ShowParsedFrame(parsed(151, 0, int(answer.size())));
    EXPECT_EQ(w.rowCount(false), 5);

    // Checking again empties both panes and the verdict.
    w.CkCapture->setChecked(true);
    EXPECT_EQ(w.rowCount(true), 1);
    EXPECT_EQ(w.rowCount(false), 1);
    EXPECT_EQ(w.LbTxDec(0)->text(), QString());
    EXPECT_EQ(w.LbErr->text(), QString());

    // StopCapture with a one-byte request on display does nothing.
    w.VisualizzaTxFrame(request, 1);
    w.StopCapture();
    EXPECT_TRUE(w.Capturing());
}

TEST_F(FrmDebugFrameTest, ImplausibleSamplesStopAnyAndWrongData)
{
    // Every element lies within its limits, so this sample alone stops nothing.
    const std::vector<int32_t> good{123456, 5000, 5000, 6000, 3000, -500, 999999};
    struct Case { int code; size_t element; int32_t value; bool stops; };
    // The limits are inclusive: element 1 from 1000 to 9000, element 2 from 4998 to 5002, element
    // 3 from 0 to 10000. Element 2 is held to fixed limits, not compared with element 1, which may
    // be 1000 while element 2 is 5000. Only "Any" and "Wrong Data" act on a bad sample.
    const Case cases[] = {
        {6, 1, 1000, false}, {6, 1, 9000, false}, {6, 1, 999, true}, {6, 1, 9001, true},
        {6, 2, 4998, false}, {6, 2, 5002, false}, {6, 2, 5003, true}, {6, 2, 4997, true},
        {6, 3, 0, false}, {6, 3, 10000, false}, {6, 3, -1, true}, {6, 3, 10001, true},
        {6, 4, -1, true}, {6, 4, 10001, true},
        {6, 5, -1000, false}, {6, 5, -1001, true}, {6, 5, 10001, true},
        {6, 0, -99999, false}, {6, 6, -99999, false}, // elements 0 and 6 are not checked
        {0, 2, 5003, true}, {4, 2, 5003, false}, {5, 2, 5003, false}, {1, 2, 5003, false}, {2, 1, 0, false},
    };
    for (const Case &c : cases) {
        captureWithRequest(c.code);
        std::vector<int32_t> sample = good;
        // One element is changed per case, so a stop can be put down to that element alone.
        sample[c.element] = c.value;
        dbg().DebugValori(sample);
        EXPECT_EQ(!dbg().Capturing(), c.stops) << c.code << " element " << c.element << " value " << c.value;
        dbg().CkCapture->setChecked(false);
    }

    // A short sample is checked as far as it goes; nothing runs without a capture.
    captureWithRequest(6);
    // Missing elements are skipped, not read as zero; a zero in element 2 would end the capture.
    dbg().DebugValori(std::vector<int32_t>{0, 5000});
    dbg().DebugValori(std::vector<int32_t>{});
    EXPECT_TRUE(dbg().Capturing());
    dbg().DebugValori(std::vector<int32_t>{0, 5000, 5003});
    EXPECT_FALSE(dbg().Capturing());
    dbg().VisualizzaTxFrame(request, 0);
    // Element 1 is out of range, but the capture is over. Nothing is checked afterwards: the call
    // just has to return.
    dbg().DebugValori(std::vector<int32_t>{0, 0, 0, 0, 0, 0});
}

// Each row becomes its position, a tab, the decimal value, a tab and a line end. The hex column is
// left out.
TEST_F(FrmDebugFrameTest, CopyPutsPositionAndDecimalLinesOnTheClipboard)
{
    FrmDebugFrame &w = dbg();
    QClipboard *clip = QGuiApplication::clipboard();
    clip->setText(QStringLiteral("old"));
    w.CopyTx->click();
    EXPECT_EQ(clip->text(), QStringLiteral("0\t\t\r\n")) << "an empty pane copies its one blank row";

    w.VisualizzaTxFrame(request, 3);
    w.VisualizzaRxFrame(answer, 4, QStringLiteral("Frame OK"));
    w.CopyTx->click();
    // The third byte is 0x82, shown as 130.
    EXPECT_EQ(clip->text(), QStringLiteral("0\t255\t\r\n1\t255\t\r\n2\t130\t\r\n"));
    w.CopyRx->click();
    EXPECT_EQ(clip->text(), QStringLiteral("0\t255\t\r\n1\t255\t\r\n2\t134\t\r\n3\t38\t\r\n"));
}

TEST_F(FrmDebugFrameTest, ClosingOnlyHidesAndKeepsTheCapture)
{
    FrmDebugFrame &w = dbg();
    w.show();
    // Condition 1 with list entry 0 waits for an answer to command 151, which arrives only after
    // the window is closed.
    captureWithRequest(1);
    w.close();
    EXPECT_FALSE(w.isVisible());
    ASSERT_TRUE(formLoaded<FrmDebugFrame>());
    EXPECT_TRUE(w.Capturing()) << "a capture goes on while the window is hidden";
    EXPECT_EQ(w.rowCount(true), int(request.size()));
    w.ShowParsedFrame(parsed(151, 0, int(answer.size())));
    EXPECT_FALSE(w.Capturing());
}

TEST_F(FrmDebugFrameTest, OpensAtTheBottomRightOfTheScreen)
{
    FrmDebugFrame &w = dbg();
    w.showAtScreenCorner();
    EXPECT_TRUE(w.isVisible());
    const QRect screen = w.screen()->geometry();
    EXPECT_EQ(w.frameGeometry().right(), screen.right());
    // The frame is flush with the right edge but ends 450 twips above the bottom, which is 30
    // pixels at 96 dpi.
    EXPECT_EQ(w.frameGeometry().bottom(), screen.bottom() - twipsToPixels(450));
    // Once visible it stays where the user put it.
    w.move(10, 20);
    w.showAtScreenCorner();
    EXPECT_EQ(w.pos(), QPoint(10, 20));
}

// Makes a picture to look at. Only the capture's end and the saving are checked, not the image
// itself.
TEST_F(FrmDebugFrameTest, PictureWithFrames)
{
    FrmDebugFrame &w = dbg();
    w.show();
    QApplication::processEvents();
    w.CmbWhat->setCurrentIndex(FrmDebugFrame::StopCommand);
    captureWithRequest(FrmDebugFrame::StopCommand, 0);
    w.ShowParsedFrame(parsed(151, 7, int(answer.size())));
    EXPECT_FALSE(w.Capturing());
    // Lets events queued by the new rows run before the window is grabbed.
    QApplication::processEvents();
    const QImage shot = w.grab().toImage();
    EXPECT_TRUE(shot.save(picturePath(QStringLiteral("frame_debugger.png"))));
}

// "RtfGenerator": where the valve test reports are composed. The box RText
// holds the report being written (text with alignment, bold and size, RTF
// fragments and chart pictures); the hidden surface Picture1 is what the
// live trend chart draws into for the report's pictures. Each picture is
// embedded as a 600 x 350 PNG: the chart's plot with the axis titles beside
// and below it and a legend of the drawn curves under it, as the live trend
// window shows them around its plot. The window normally stays hidden.
#pragma once

#include "common/rtf_writer.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>

class PlotSurface;
class clsGraph;
class QImage;

class FrmRtf : public QWidget {
    Q_OBJECT
public:
    explicit FrmRtf(QWidget *parent = nullptr);
    ~FrmRtf() override;

    // The embedded picture and, inside it, the chart's plot (Picture1): a
    // strip for the left axis title, one for the right, and under the plot
    // a row for the X axis title and one for the legend.
    static constexpr int kPictureWidth = 600;
    static constexpr int kPictureHeight = 350;
    static constexpr int kTitleStrip = 18;
    static constexpr int kTitleRow = 16;
    static constexpr int kLegendRow = 18;
    static constexpr int kPlotWidth = kPictureWidth - 2 * kTitleStrip;
    static constexpr int kPlotHeight = kPictureHeight - kTitleRow - kLegendRow;

    QPlainTextEdit *RText = nullptr; // plain view of the report being composed
    PlotSurface *Picture1 = nullptr; // the chart's drawing for the report (hidden)
    QPushButton *CmdSave = nullptr;  // "Save": the report as "Test.RTF"
    QPushButton *Command1 = nullptr; // "Command1": empties the report

    // ---- the report being composed
    void Clear();
    // Paragraph alignment of what is inserted next: 0 left, 1 right, 2 centred.
    void SetAlignment(int alignment);
    void SetBold(bool bold);
    void SetFontSize(int points);
    // A text at the insertion point; CR LF (or LF) pairs break the line.
    void InsertText(const QString &text);
    // The program's own RTF fragment (a table) at the insertion point.
    void InsertRtf(const QString &rtf);
    // Picture1's present drawing at the insertion point, then a line break.
    void InsertPicture();
    // The picture InsertPicture embeds: Picture1's drawing with the axis
    // titles and the legend of the chart bound to it.
    QImage ReportPicture(clsGraph &chart);
    // The whole document as RTF.
    QString Rtf() const;
    // Writes the document; the result carries the reason of a failure.
    TextFileResult SaveFile(const QString &path) const;

    // ---- the steps every test report shares
    // Notes into the live trend window, Picture1 to 600 x 350, the chart
    // bound to it, the report emptied.
    void BeginReport(const QString &notes);
    // Draws the black frame around the chart's plot and inserts the report
    // picture (ReportPicture).
    void InsertChartPicture();
    // Saves under the name and empties the report. A write failure is shown
    // with its reason; False then.
    bool EndReport(const QString &fileName);

    // The whole flow of one report under the busy pointer: BeginReport,
    // compose (the test's texts and pictures), EndReport. A failure on the
    // way is shown with its reason and leaves the report empty; the pointer
    // is restored in every case. True when the file was written.
    bool ComponiReport(const QString &fileName, const QString &notes, const std::function<void(FrmRtf &)> &compose);

    void CmdSave_Click();
    void Command1_Click();

private:
    void insertImage(const QImage &image);
    QString formatPrefix() const;
    RtfWriter document() const;

    RtfWriter body_;
    int alignment_ = 0;
    bool bold_ = false;
    int fontSize_ = 12;
};

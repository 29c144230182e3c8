#include "valvetests/ui/frm_rtf.h"

#include "chart/cls_graph.h"
#include "chart/ui/plot_surface.h"
#include "common/msg_box_mng.h"
#include "common/ui/busy_cursor.h"
#include "common/ui/forms.h"
#include "common/ui/res_icons.h"
#include "common/ui/vb_color.h"
#include "common/vb.h"
#include "graphs/ui/frm_graf.h"
#include "link/ui/exchange_wait.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QRegularExpression>

namespace {

QFont titleFont()
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setPixelSize(11);
    return f;
}

// An axis title along a strip of the given length, read from its start:
// a title of several parts (the position title's "Open ... Close") puts
// its first part at the start, its last at the end and the rest in the
// middle, as the window's title strip shows them; a single part is
// centred. Parts are what the title separates by two blanks or more.
void drawTitle(QPainter &p, const QString &title, int length, int thickness)
{
    static const QRegularExpression gap(QStringLiteral("\\s{2,}"));
    QStringList parts = title.trimmed().split(gap, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return;
    const QFontMetrics fm(p.font());
    const int y = (thickness + fm.ascent() - fm.descent()) / 2;
    auto at = [&](const QString &t, int x) {
        p.drawText(QPoint(std::clamp(x, 2, length - fm.horizontalAdvance(t) - 2), y), t);
    };
    if (parts.size() == 1) {
        at(parts[0], (length - fm.horizontalAdvance(parts[0])) / 2);
        return;
    }
    at(parts.first(), 2);
    at(parts.last(), length - fm.horizontalAdvance(parts.last()) - 2);
    const QString middle = parts.mid(1, parts.size() - 2).join(QStringLiteral("  "));
    if (!middle.isEmpty())
        at(middle, (length - fm.horizontalAdvance(middle)) / 2);
}

} // namespace

FrmRtf::FrmRtf(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmRtf"));
    setWindowTitle(QStringLiteral("RtfGenerator"));
    setWindowIcon(LoadResIcon(QStringLiteral("StdForm")));
    resize(640, 480);
    RText = new QPlainTextEdit(this);
    RText->setObjectName(QStringLiteral("RText"));
    RText->setReadOnly(true);
    RText->setGeometry(8, 8, 624, 420);
    Picture1 = new PlotSurface(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->resize(kPlotWidth, kPlotHeight);
    Picture1->hide();
    CmdSave = new QPushButton(QStringLiteral("Save"), this);
    CmdSave->setObjectName(QStringLiteral("CmdSave"));
    CmdSave->setGeometry(8, 440, 100, 28);
    Command1 = new QPushButton(QStringLiteral("Command1"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(116, 440, 100, 28);
    connect(CmdSave, &QPushButton::clicked, this, &FrmRtf::CmdSave_Click);
    connect(Command1, &QPushButton::clicked, this, &FrmRtf::Command1_Click);
}

void FrmRtf::Clear()
{
    body_ = RtfWriter{};
    RText->clear();
    alignment_ = 0;
    bold_ = false;
    fontSize_ = 12;
}

void FrmRtf::SetAlignment(int alignment) { alignment_ = alignment; }
void FrmRtf::SetBold(bool bold) { bold_ = bold; }
void FrmRtf::SetFontSize(int points) { fontSize_ = points > 0 ? points : fontSize_; }

QString FrmRtf::formatPrefix() const
{
    const QString align = alignment_ == 2   ? QStringLiteral("\\qc")
                          : alignment_ == 1 ? QStringLiteral("\\qr")
                                            : QStringLiteral("\\ql");
    return QStringLiteral("\\pard") + align + (bold_ ? QStringLiteral("\\b") : QStringLiteral("\\b0")) +
           QStringLiteral("\\fs%1 ").arg(fontSize_ * 2);
}

void FrmRtf::InsertText(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = t.split(u'\n');
    body_.raw(formatPrefix());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            body_.par();
        body_.text(lines[i]);
    }
    RText->moveCursor(QTextCursor::End);
    RText->insertPlainText(t);
}

void FrmRtf::InsertRtf(const QString &rtf)
{
    body_.raw(rtf);
    RText->moveCursor(QTextCursor::End);
    RText->insertPlainText(QStringLiteral("\n"));
}

void FrmRtf::InsertPicture() { insertImage(Picture1->image()); }

QImage FrmRtf::ReportPicture(clsGraph &chart)
{
    QImage out(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(kTitleStrip, 0, Picture1->image());
    p.setFont(titleFont());
    p.setPen(Qt::black);

    // Left title reading upwards, right title (when the right axis shows
    // values) reading downwards, X title under the plot.
    p.save();
    p.translate(0, kPlotHeight);
    p.rotate(-90);
    drawTitle(p, chart.CaptionY(), kPlotHeight, kTitleStrip);
    p.restore();
    if (chart.MUDxEnabled() && chart.UnitR(chart.IdxR()).Scale != 0) {
        p.save();
        p.translate(kPictureWidth, 0);
        p.rotate(90);
        drawTitle(p, chart.CaptionY2(), kPlotHeight, kTitleStrip);
        p.restore();
    }
    p.save();
    p.translate(kTitleStrip, kPlotHeight);
    drawTitle(p, chart.CaptionX(), kPlotWidth, kTitleRow);
    p.restore();

    // The legend: a short stroke of each drawn line and its name.
    const QFontMetrics fm(p.font());
    int x = kTitleStrip;
    const int rowTop = kPlotHeight + kTitleRow;
    const int mid = rowTop + kLegendRow / 2;
    for (const GraphLegendEntry &e : chart.LegendEntries()) {
        const int w = 22 + 4 + fm.horizontalAdvance(e.text);
        if (x + w > kPictureWidth - kTitleStrip)
            break;
        QPen pen(vbColor(e.colour), e.dotted ? 1 : 2, e.dotted ? Qt::DotLine : Qt::SolidLine);
        p.setPen(pen);
        p.drawLine(x, mid, x + 22, mid);
        p.setPen(Qt::black);
        p.drawText(QPoint(x + 26, mid + (fm.ascent() - fm.descent()) / 2), e.text);
        x += w + 14;
    }
    return out;
}

void FrmRtf::insertImage(const QImage &image)
{
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "PNG");
    body_.raw(QStringLiteral("\\pard\\qc "));
    body_.picturePng(png);
    body_.par();
    RText->moveCursor(QTextCursor::End);
    RText->insertPlainText(QStringLiteral("[picture]\n"));
}

RtfWriter FrmRtf::document() const
{
    RtfWriter doc;
    doc.beginDocument();
    doc.raw(body_.rtf());
    doc.endDocument();
    return doc;
}

QString FrmRtf::Rtf() const { return document().rtf(); }

TextFileResult FrmRtf::SaveFile(const QString &path) const { return document().save(path); }

void FrmRtf::BeginReport(const QString &notes)
{
    FrmGraf &g = form<FrmGraf>();
    g.m_Description = notes;
    Picture1->resize(kPlotWidth, kPlotHeight);
    g.Grafico.SetPicture(Picture1);
    g.Grafico.SetLabelsInsideFrame(true);
    Clear();
}

void FrmRtf::InsertChartPicture()
{
    clsGraph &chart = form<FrmGraf>().Grafico;
    chart.Cornice(0);
    insertImage(ReportPicture(chart));
}

bool FrmRtf::EndReport(const QString &fileName)
{
    // A report with a hundred pictures is megabytes of text: it is put
    // together, encoded and written on a helper thread while the windows
    // keep painting (input and timers wait, so nothing adds to it meanwhile).
    TextFileResult r;
    runKeepingWindowsAlive([&] { r = document().save(fileName); });
    Clear();
    if (!r.ok) {
        MsgBoxMessage(r.error, vbCritical, QString());
        return false;
    }
    return true;
}

namespace {
// The live trend chart draws on the hidden report picture only while a
// report is composed; afterwards it goes back to its own plot, so it never
// keeps a picture that can go away before it (the windows unload in any
// order at the end of the program).
void GiveTheChartBack(const PlotSurface *reportPicture)
{
    if (!formLoaded<FrmGraf>())
        return;
    FrmGraf &g = form<FrmGraf>();
    if (g.Grafico.Picture() == static_cast<const PlotCanvas *>(reportPicture)) {
        g.Grafico.SetPicture(g.PicCrv);
        g.Grafico.SetLabelsInsideFrame(false);
    }
}
} // namespace

FrmRtf::~FrmRtf() { GiveTheChartBack(Picture1); }

bool FrmRtf::ComponiReport(const QString &fileName, const QString &notes, const std::function<void(FrmRtf &)> &compose)
{
    BusyCursorScope busy;
    struct ChartBack {
        const PlotSurface *picture;
        ~ChartBack() { GiveTheChartBack(picture); }
    } chartBack{Picture1};
    try {
        BeginReport(notes);
        if (compose)
            compose(*this);
        return EndReport(fileName);
    } catch (const VbError &e) {
        Clear();
        MsgBoxMessage(e.description, vbCritical, QString());
    } catch (const std::exception &e) {
        Clear();
        MsgBoxMessage(QString::fromLocal8Bit(e.what()), vbCritical, QString());
    }
    return false;
}

void FrmRtf::CmdSave_Click()
{
    const TextFileResult r = SaveFile(QDir::current().filePath(QStringLiteral("Test.RTF")));
    if (!r.ok)
        MsgBoxMessage(r.error, vbCritical, QString());
}

void FrmRtf::Command1_Click() { Clear(); }

/*
 * Builds one RTF table row as a string by appending fragments in order to an RtfWriter. Fixed
 * control words go in through raw, the caller's texts through text, which escapes them. Braces
 * opened in one fragment are closed in a later one, so no fragment can be moved or dropped on its
 * own.
 */
#include "mainwin/rtf_table.h"

#include "common/rtf_writer.h"
#include "common/vb.h"

QString CreaTabellaRtf(const QString &title, const QStringList &labels, const QStringList &values)
{
    static const QString crlf = QStringLiteral("\r\n");
    // Checked before any output because the loop indexes values by the label count: 3 labels with
    // 2 values throw, 2 labels with 3 values ignore the third.
    if (values.size() < labels.size())
        throw VbError(vb::ErrSubscript);

    RtfWriter w;
    w.raw(QStringLiteral("{\\f2\\fs22\\lang2057\\langfe1040\\langnp2057") + crlf);
    w.raw(QStringLiteral("\\par }{\\b\\f2\\lang2057\\langfe1040\\langnp2057    }{\\f2\\lang2057\\langfe1040\\langnp2057"));
    w.text(title);
    w.raw(QStringLiteral("}{\\lang2057\\langfe1040\\langnp2057  \\cell }{\\f2\\fs22\\lang2057\\langfe1040\\langnp2057") +
          crlf);
    // Each pass starts and ends inside one open plain group; the end of the label closes it for
    // the italic one, and a blank pair leaves it open.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (labels[i].isEmpty() && values[i].isEmpty()) {
            w.raw(QStringLiteral("\\par") + crlf);
            continue;
        }
        w.raw(QStringLiteral("\\par"));
        w.text(labels[i]);
        w.raw(crlf + QStringLiteral("}{\\i\\f2\\fs22\\lang2057\\langfe1040\\langnp2057 "));
        w.text(values[i]);
        w.raw(QStringLiteral("}{\\f2\\fs22\\lang2057\\langfe1040\\langnp2057 ") + crlf);
    }
    // Closes the group still open after the loop, also when there were no labels, and ends the
    // right cell.
    w.raw(QStringLiteral("\\par }{\\ul\\lang2057\\langfe1040\\langnp2057 \\cell }\\pard \\ql "
                         "\\li0\\ri0\\widctlpar\\intbl\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0 "
                         "{\\ul\\lang2057\\langfe1040\\langnp2057 \\trowd \\trgaph70\\trrh709\\trleft-70"
                         "\\trbrdrt\\brdrs\\brdrw10 \\trbrdrl\\brdrs\\brdrw10 \\trbrdrb") +
          crlf);
    w.raw(QStringLiteral("\\brdrs\\brdrw10 \\trbrdrr\\brdrs\\brdrw10 \\trbrdrh\\brdrs\\brdrw10 \\trbrdrv\\brdrs\\brdrw10 "
                         "\\trftsWidth1\\trautofit1\\trpaddl70\\trpaddr70\\trpaddfl3\\trpaddfr3 \\clvertalt"
                         "\\clbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrs\\brdrw10 \\clbrdrb\\brdrs\\brdrw10 "
                         "\\clbrdrr\\brdrs\\brdrw10") +
          crlf);
    // Cell widths and right edges must agree, in twips: from -70 to 3240 is 3310, from 3240 to
    // 9708 is 6468.
    w.raw(QStringLiteral("\\cltxlrtb\\clftsWidth3\\clwWidth3310 \\cellx3240\\clvertalt\\clbrdrt\\brdrs\\brdrw10 "
                         "\\clbrdrl\\brdrs\\brdrw10 \\clbrdrb\\brdrs\\brdrw10 \\clbrdrr\\brdrs\\brdrw10 "
                         "\\cltxlrtb\\clftsWidth3\\clwWidth6468 \\cellx9708\\row }\\pard") +
          crlf);
    w.raw(QStringLiteral("\\ql \\li0\\ri0\\widctlpar\\intbl\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0 "));
    return w.rtf();
}

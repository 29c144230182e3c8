// The bordered two-cell table row of the diagnostic report: the title in
// the narrow left cell, one line per label and value pair in the wide
// right cell (label plain, value in italics, font 2 at 11 points).
#pragma once

#include <QString>
#include <QStringList>

// The RTF text of the row. Pair i is labels[i] and values[i] for i from 0
// to the last label; a pair of two empty texts gives an empty line. The
// title, labels and values are texts, escaped as RTF and set apart from
// the control word before them. A values list shorter than labels raises
// run-time error 9 (subscript out of range).
QString CreaTabellaRtf(const QString &title, const QStringList &labels, const QStringList &values);

// The plain text of a rich text file, for showing a help text: paragraphs,
// line breaks, tabs and table cells become line ends and tabs; the font,
// colour and style tables, pictures, objects, document information and
// every "\*" destination are left out; \'hh is a Windows-1252 character and
// \uN a Unicode one (its ANSI stand-in skipped as \ucN says).
//
// It never fails: data that does not start with "{\rtf" is shown as it is
// (Windows-1252 text), and a damaged document gives the text read so far
// (unbalanced braces, cut control words and absurd numbers are tolerated).
// Nesting is followed without recursion, so any depth is safe.
#pragma once

#include <QByteArray>
#include <QString>

QString RtfPlainText(const QByteArray &data);

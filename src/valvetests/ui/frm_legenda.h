// "Analysis definitions": what the measures of the step response analysis
// mean. The text is the rich text file "Help001.rtf" supplied beside the
// program, shown read-only as plain text; the window only reads it.
#pragma once

#include <QTextEdit>
#include <QWidget>

class FrmLegenda : public QWidget {
    Q_OBJECT
public:
    explicit FrmLegenda(QWidget *parent = nullptr);

    QTextEdit *RTBox = nullptr; // the help text

    // Loads the first of "Help001.rtf" in the working folder, "Help001.rtf"
    // and "Help001.rrr" beside the program; none: the box stays empty.
    void LoadHelpFile();
    // The file LoadHelpFile showed (empty: none).
    QString LoadedFile() const { return m_File; }

protected:
    void resizeEvent(QResizeEvent *e) override;
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    // The box 250 twips from the top and left edges, 600 twips narrower and
    // 1000 twips lower than the window; a dimension that would not be
    // positive is left as it was.
    void DisponiLegenda();
    void Form_Activate();

    QString m_File;
};

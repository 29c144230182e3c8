// The controls of a graph window as the chart object reaches them: labels,
// text boxes (tool tips, status-row names), unit lists and the axis caption
// pictures painted by cLogo. Each adapter wraps one widget that the window
// owns; the window keeps the adapter as long as the chart uses it.
#pragma once

#include "chart/cls_graph.h"
#include "common/ui/c_logo.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// Puts the GUI's services behind the chart's hooks (the clipboard copy of
// Ctrl + right release). Safe to call more than once.
void InstallChartUiHooks();

class LabelControl : public GraphLabel {
public:
    explicit LabelControl(QLabel *label);
    void SetCaption(const QString &text) override;
    QString Caption() const override;
    void SetVisible(bool visible) override;
    bool Visible() const override;

private:
    QPointer<QLabel> label_;
};

// A text box placed in its parent's coordinates (the form that also holds
// the plot). Widths are measured in the box's own font.
class TextBoxControl : public GraphTextBox {
public:
    explicit TextBoxControl(QLineEdit *box);
    void SetText(const QString &text) override;
    QString Text() const override;
    void SetVisible(bool visible) override;
    bool Visible() const override;
    double Left() const override;
    double Top() const override;
    double Width() const override;
    double Height() const override;
    void SetLeft(double v) override;
    void SetTop(double v) override;
    void SetWidth(double v) override;
    double TextWidth(const QString &text) const override;

private:
    QPointer<QLineEdit> box_;
    bool shown_ = false; // the box's own visibility flag, also while its form is hidden
};

// A unit list: AddItem inserts at the index as the original list did and
// leaves the selection alone; the click handler runs when the user picks an
// entry or code sets the selection.
class UnitListControl : public GraphUnitList {
public:
    explicit UnitListControl(QComboBox *combo);
    ~UnitListControl() override;
    UnitListControl(const UnitListControl &) = delete;
    UnitListControl &operator=(const UnitListControl &) = delete;
    void AddItem(const QString &name, int index) override;
    void Clear() override;
    int ListIndex() const override;
    void SetClickHandler(std::function<void()> handler) override;

private:
    QPointer<QComboBox> combo_;
    QMetaObject::Connection connection_;
    std::function<void()> handler_;
    bool filling_ = false;
};

// An axis caption picture: a cLogo painting on the widget.
class LogoCaptionControl : public GraphCaptionPicture {
public:
    explicit LogoCaptionControl(QWidget *picture);
    void Paint(const QString &caption, int direction, int scaleMode) override;
    cLogo &logo() { return logo_; }
    QString lastCaption() const { return logo_.Caption(); }

private:
    QPointer<QWidget> picture_;
    cLogo logo_;
};

/*
 * Lets the chart drive Qt widgets through its own control interfaces. The widgets are held by
 * guarded pointers, so once one is destroyed its adapter ignores changes and answers with empty
 * text, 0, false or -1. Constructing an adapter also installs the clipboard hook.
 */
#include "chart/ui/graph_controls.h"

#include "common/ui/clipboard_ut.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>

void InstallChartUiHooks() { gChartCopyWindowHook = &CopyActiveWindowToClipboard; }

// ---------------------------------------------------------------- LabelControl

LabelControl::LabelControl(QLabel *label) : label_(label) { InstallChartUiHooks(); }

void LabelControl::SetCaption(const QString &text)
{
    if (label_)
        label_->setText(text);
}

QString LabelControl::Caption() const { return label_ ? label_->text() : QString(); }

void LabelControl::SetVisible(bool visible)
{
    if (label_)
        label_->setVisible(visible);
}

// Tests the label's own hidden flag, so a label inside a hidden window can still count as visible.
bool LabelControl::Visible() const { return label_ && !label_->isHidden(); }

// ---------------------------------------------------------------- TextBoxControl

TextBoxControl::TextBoxControl(QLineEdit *box) : box_(box)
{
    InstallChartUiHooks();
    shown_ = box && !box->isHidden();
}

void TextBoxControl::SetText(const QString &text)
{
    if (box_)
        box_->setText(text);
}

QString TextBoxControl::Text() const { return box_ ? box_->text() : QString(); }

void TextBoxControl::SetVisible(bool visible)
{
    shown_ = visible;
    if (box_) {
        box_->setVisible(visible);
        // Brings the box above its siblings, which may otherwise cover it.
        if (visible)
            box_->raise();
    }
}

bool TextBoxControl::Visible() const { return box_ && shown_; }
double TextBoxControl::Left() const { return box_ ? box_->x() : 0; }
double TextBoxControl::Top() const { return box_ ? box_->y() : 0; }
double TextBoxControl::Width() const { return box_ ? box_->width() : 0; }
double TextBoxControl::Height() const { return box_ ? box_->height() : 0; }

void TextBoxControl::SetLeft(double v)
{
    if (box_)
        box_->move(int(std::lround(v)), box_->y());
}

void TextBoxControl::SetTop(double v)
{
    if (box_)
        box_->move(box_->x(), int(std::lround(v)));
}

void TextBoxControl::SetWidth(double v)
{
    // Rounded to whole pixels but never below 1: 0.4 rounds to 0 and becomes 1.
    if (box_)
        box_->resize(std::max(1, int(std::lround(v))), box_->height());
}

double TextBoxControl::TextWidth(const QString &text) const
{
    if (!box_)
        return 0;
    // The text plus the box's frame and inner margins, so the whole text shows.
    const QMargins m = box_->textMargins();
    // With a text 50 pixels wide and margins of 2 on both sides this gives 50 + 2 + 2 + 4 = 58.
    return QFontMetricsF(box_->font()).horizontalAdvance(text) + m.left() + m.right() + 4;
}

// ---------------------------------------------------------------- UnitListControl

UnitListControl::UnitListControl(QComboBox *combo) : combo_(combo)
{
    InstallChartUiHooks();
    if (combo_)
        connection_ = QObject::connect(combo_, &QComboBox::currentIndexChanged, combo_, [this](int) {
            if (!filling_ && handler_)
                handler_();
        });
}

// The combo box may outlive this adapter, and the connected lambda holds this, so the connection
// must end here.
UnitListControl::~UnitListControl() { QObject::disconnect(connection_); }

void UnitListControl::AddItem(const QString &name, int index)
{
    if (!combo_)
        return;
    // Inserting can change the current index and emit the signal; the flag keeps the click handler
    // from running for that.
    filling_ = true;
    const int before = combo_->currentIndex();
    combo_->insertItem(index < 0 ? combo_->count() : index, name);
    // Qt selects the first entry put into an empty list, so a list without a selection is set back
    // to -1. An existing selection needs no help: Qt moves the index along with its entry, from 2
    // to 3 after an insert at 0.
    if (before < 0)
        combo_->setCurrentIndex(-1);
    filling_ = false;
}

void UnitListControl::Clear()
{
    if (!combo_)
        return;
    // Clearing a list with a selection drops the index to -1, which must not look like a pick.
    filling_ = true;
    combo_->clear();
    filling_ = false;
}

int UnitListControl::ListIndex() const { return combo_ ? combo_->currentIndex() : -1; }

void UnitListControl::SetClickHandler(std::function<void()> handler) { handler_ = std::move(handler); }

// ---------------------------------------------------------------- LogoCaptionControl

LogoCaptionControl::LogoCaptionControl(QWidget *picture) : picture_(picture) { InstallChartUiHooks(); }

void LogoCaptionControl::Paint(const QString &caption, int direction, int scaleMode)
{
    logo_.DrawingObject(picture_.data());
    logo_.FormScaleMode(int16_t(scaleMode));
    logo_.Caption(caption);
    // Only 1 selects SetDirHor; any other value, 0 included, selects SetDirVer.
    if (direction == 1)
        logo_.SetDirHor();
    else
        logo_.SetDirVer();
    // Without a widget the settings above are still handed to logo_, and only the drawing is
    // skipped.
    if (picture_)
        logo_.Draw();
}

/*
 * Lets the user choose a brush or pen style number from radio buttons, with a sample that is
 * redrawn as the choice changes. In both dialogs the setter stores the number in m_style and
 * checks the matching button. While the dialog is open the checked button holds the pending
 * choice, and the sample reads it afresh at each paint. OK copies that choice into m_style before
 * accepting; Cancel leaves m_style as it was set. The two dialogs share the sample widget, the
 * button checking and the layout, but the fill dialog maps button positions through kFillStyles
 * while the pen dialog uses the position itself as the style.
 */
#include "sketch/screens/KRFillStyle.h"

#include "foundation/WindowRoutines.h"

#include "sketch/KRCommon.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>
#include <functional>

namespace {

// Brush style of each fill button, in the buttons' order.
constexpr std::array<int, 8> kFillStyles{0, 1, 5, 4, 6, 7, 2, 3};

// A small picture of the chosen style.
class StyleSample : public QWidget {
public:
    // Takes the drawing as a callback, so one widget serves both dialogs. It stores no style
    // itself: calling update() is enough to show a new choice.
    StyleSample(std::function<void(QPainter &, const QRect &)> paint, QWidget *parent)
        : QWidget(parent), m_paint(std::move(paint))
    {
        setFixedSize(ScaledSize(60, 40));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // The right and bottom margins are one larger because drawRect with a thin pen covers one
        // pixel more than the rectangle's width and height. At 60 by 40 the box is 51 wide from x
        // = 4, its outline reaches x = 55, and 4 pixels stay free on both sides.
        m_paint(painter, rect().adjusted(4, 4, -5, -5));
    }

private:
    std::function<void(QPainter &, const QRect &)> m_paint;
};

// Checks the button at `index` alone; an index without a button leaves none checked.
void checkOnly(const std::vector<QRadioButton *> &buttons, int index)
{
    // An auto-exclusive group refuses to uncheck its checked button, so an index without a button
    // could not clear the group. Exclusivity is switched off for the change and restored
    // afterwards. setChecked does not emit clicked, so the handlers connected to that signal do
    // not run and callers must refresh the sample themselves.
    for (QRadioButton *button : buttons)
        button->setAutoExclusive(false);
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setChecked(int(i) == index);
    for (QRadioButton *button : buttons)
        button->setAutoExclusive(true);
}

QPushButton *dialogButton(QDialog *dialog, const QString &caption, const char *name)
{
    auto *button = new QPushButton(caption, dialog);
    button->setObjectName(QLatin1String(name));
    return button;
}

void layOut(QDialog *dialog, const QString &title, const std::vector<QRadioButton *> &buttons, QWidget *extra,
            QWidget *sample, QPushButton *ok, QPushButton *cancel)
{
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(title, dialog));
    auto *grid = new QGridLayout;
    // Fills the grid downwards, four buttons to a column: button 5 goes to row 1 of column 1.
    // Eight fill styles make two full columns, six line styles make four and two.
    for (size_t i = 0; i < buttons.size(); ++i)
        grid->addWidget(buttons[i], int(i % 4), int(i / 4));
    layout->addLayout(grid);
    // The fill dialog passes null here; the line dialog passes its thick box.
    if (extra)
        layout->addWidget(extra);
    layout->addWidget(sample);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    ok->setDefault(true);
    // Only Cancel is wired here. OK belongs to each dialog, which must copy the checked button
    // into m_style before it accepts.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

} // namespace

// ---------------------------------------------------------------- fill style

TForm_KRFillStyle::TForm_KRFillStyle(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_KRFillStyle"));
    setWindowTitle(QStringLiteral("Fill Style"));
    // The order must match kFillStyles, since a button's position is the index into that table:
    // "BDiagonal" is at position 2, which gives style 5.
    const char *captions[] = {"Solid", "Clear", "BDiagonal", "FDiagonal", "Cross", "DiagCross", "Horizontal", "Vertical"};
    for (const char *caption : captions) {
        auto *button = new QRadioButton(QLatin1String(caption), this);
        button->setObjectName(QStringLiteral("RB_") + QLatin1String(caption));
        // Sample is assigned further down, but the lambda reads the member only when a button is
        // clicked.
        connect(button, &QRadioButton::clicked, this, [this] { Sample->update(); });
        Buttons.push_back(button);
    }
    Sample = new StyleSample(
        [this](QPainter &painter, const QRect &box) {
            // Starts from m_style, so a style without a button is still drawn.
            int style = m_style;
            for (size_t i = 0; i < Buttons.size(); ++i)
                if (Buttons[i]->isChecked())
                    style = kFillStyles[i];
            painter.setPen(Qt::black);
            painter.setBrush(QBrush(Qt::black, orv::sketch::ToQtBrushStyle(style)));
            painter.drawRect(box);
        },
        this);
    Sample->setObjectName(QStringLiteral("Image1"));
    OKBtn = dialogButton(this, QStringLiteral("OK"), "OKBtn");
    CancelBtn = dialogButton(this, QStringLiteral("Cancel"), "CancelBtn");
    connect(OKBtn, &QPushButton::clicked, this, &TForm_KRFillStyle::OKBtnClick);
    layOut(this, QStringLiteral("Fill Style:"), Buttons, nullptr, Sample, OKBtn, CancelBtn);
}

void TForm_KRFillStyle::SetBrushStyle(int style)
{
    m_style = style;
    // Searches the table backwards from style to position: style 4 gives button 3. A number that
    // is not in the table stays at -1, which checks no button, while m_style keeps it.
    int index = -1;
    for (size_t i = 0; i < kFillStyles.size(); ++i)
        if (kFillStyles[i] == style)
            index = int(i);
    checkOnly(Buttons, index);
    Sample->update();
}

void TForm_KRFillStyle::OKBtnClick()
{
    // With no button checked, m_style keeps the value it was given.
    for (size_t i = 0; i < Buttons.size(); ++i)
        if (Buttons[i]->isChecked())
            m_style = kFillStyles[i];
    accept();
}

// ---------------------------------------------------------------- line style

TForm_KRPenStyle::TForm_KRPenStyle(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_KRPenStyle"));
    setWindowTitle(QStringLiteral("Line Style"));
    // The position is the pen style number, so a caption cannot be moved or inserted without
    // changing what gets stored.
    const char *captions[] = {"Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot", "Clear"};
    for (const char *caption : captions) {
        auto *button = new QRadioButton(QLatin1String(caption), this);
        // Spaces are dropped from the object name: "Dash Dot" becomes RB_DashDot.
        button->setObjectName(QStringLiteral("RB_") + QString(QLatin1String(caption)).remove(QLatin1Char(' ')));
        connect(button, &QRadioButton::clicked, this, &TForm_KRPenStyle::RadioClick);
        Buttons.push_back(button);
    }
    CB_Thick = new QCheckBox(QStringLiteral("Thick line"), this);
    CB_Thick->setObjectName(QStringLiteral("CB_Thick"));
    connect(CB_Thick, &QCheckBox::toggled, this, [this] { Sample->update(); });
    Sample = new StyleSample(
        [this](QPainter &painter, const QRect &box) {
            int style = m_style;
            for (size_t i = 0; i < Buttons.size(); ++i)
                if (Buttons[i]->isChecked())
                    style = int(i);
            const bool thick = CB_Thick->isChecked();
            // A thick line is drawn solid and 3 wide whichever button is checked; otherwise the
            // line is 1 wide in the chosen style.
            painter.setPen(QPen(Qt::black, thick ? 3 : 1, thick ? Qt::SolidLine : orv::sketch::ToQtPenStyle(style)));
            painter.drawLine(box.left(), box.center().y(), box.right(), box.center().y());
        },
        this);
    Sample->setObjectName(QStringLiteral("Image1"));
    OKBtn = dialogButton(this, QStringLiteral("OK"), "OKBtn");
    CancelBtn = dialogButton(this, QStringLiteral("Cancel"), "CancelBtn");
    connect(OKBtn, &QPushButton::clicked, this, &TForm_KRPenStyle::OKBtnClick);
    layOut(this, QStringLiteral("Line Style:"), Buttons, CB_Thick, Sample, OKBtn, CancelBtn);
}

void TForm_KRPenStyle::SetPenStyle(int style)
{
    m_style = style;
    // A style without a button (inside frame) leaves every button unchecked.
    checkOnly(Buttons, style);
    Sample->update();
}

bool TForm_KRPenStyle::Thick() const { return CB_Thick->isChecked(); }

// A change of the box emits toggled, which repaints the sample, so no update() is needed here.
void TForm_KRPenStyle::SetThick(bool thick) { CB_Thick->setChecked(thick); }

// Runs on the user's clicks only; SetPenStyle checks buttons without coming through here.
void TForm_KRPenStyle::RadioClick()
{
    // Only a solid line can be thick.
    const bool solid = Buttons[0]->isChecked();
    CB_Thick->setEnabled(solid);
    // Disabling the box would not clear it, and Thick() would go on returning true.
    if (!solid)
        CB_Thick->setChecked(false);
    Sample->update();
}

void TForm_KRPenStyle::OKBtnClick()
{
    for (size_t i = 0; i < Buttons.size(); ++i)
        if (Buttons[i]->isChecked())
            m_style = int(i);
    accept();
}

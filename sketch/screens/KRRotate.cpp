/*
 * Lets the user pick an angle in whole degrees with a slider or a spin box and shows the result as
 * turned text. The spin box holds the value: Angle() and SetAngle() go through it, and the slider
 * copies its own changes into it. Each change of the spin box moves the slider and repaints the
 * preview, which asks the dialog for the angle as it paints.
 */
#include "sketch/screens/KRRotate.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Keeps only a pointer to the dialog and reads Angle() at paint time. It can therefore be created
// before the spin box, as long as it is not painted until the constructor is done.
class RotatePreview : public QWidget {
public:
    RotatePreview(TForm_KRRotate *dialog, QWidget *parent) : QWidget(parent), m_dialog(dialog)
    {
        setFixedSize(100, 100);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        PaintRotatePreview(painter, font(), m_dialog->Angle());
    }

private:
    TForm_KRRotate *m_dialog;
};

} // namespace

void PaintRotatePreview(QPainter &painter, const QFont &font, int degrees)
{
    painter.fillRect(QRect(0, 0, 100, 100), Qt::white);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.save();
    // The origin is moved before turning, so the text turns about the centre of the square. In the
    // opposite order the move itself would be turned and the text would land elsewhere.
    painter.translate(50, 50);
    // QPainter turns clockwise for positive angles because y grows downwards, hence the minus: 90
    // makes the text run upwards.
    painter.rotate(-degrees); // screen angles turn counter-clockwise
    // drawText takes the baseline, so the ascent is added to put the top of the text at the pivot.
    painter.drawText(QPointF(0, QFontMetricsF(font).ascent()), QStringLiteral("Text"));
    painter.restore();
}

TForm_KRRotate::TForm_KRRotate(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_KRRotate"));
    setWindowTitle(QStringLiteral("Rotate Angle"));
    Preview = new RotatePreview(this, this);
    Preview->setObjectName(QStringLiteral("Image1"));
    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    // Must stay equal to the spin box's range, or one control would clamp a value the other
    // accepts.
    TrackBar1->setRange(0, 360);
    TrackBar1->setTickInterval(15);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(0, 360);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(TrackBar1, &QSlider::valueChanged, this, &TForm_KRRotate::TrackBar1Change);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TForm_KRRotate::SpinEdit1Change);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(Preview);
    top->addWidget(SpinEdit1);
    layout->addLayout(top);
    layout->addWidget(TrackBar1);
    layout->addWidget(buttons);
}

int TForm_KRRotate::Angle() const { return SpinEdit1->value(); }

// The spin box clamps to its range: 400 becomes 360 and -30 becomes 0.
void TForm_KRRotate::SetAngle(int degrees) { SpinEdit1->setValue(degrees); }

void TForm_KRRotate::TrackBar1Change() { SpinEdit1->setValue(TrackBar1->value()); }

void TForm_KRRotate::SpinEdit1Change()
{
    // The two handlers call each other but do not loop, because setValue with the current value
    // emits no signal. Dragging to 90 sets the spin box to 90, which comes here and sets the
    // slider to the 90 it already has.
    TrackBar1->setValue(SpinEdit1->value());
    Preview->update();
}

/*
 * Shows a product picture in a frameless dialog and takes it down again. The constructor builds
 * the nested frame and label and arms nothing; showEvent sizes and centres the window and starts
 * the timer. The timeout, a key press and a mouse press on the picture all end in close().
 */
#include "appcore/Form_Splash.h"

#include "appcore/ProgInfo.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TForm_Splash::TForm_Splash(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_Splash"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setStyleSheet(QStringLiteral("TForm_Splash, QFrame#Panel1 { background: white; }"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);

    // The image control takes the size of its picture; a missing picture leaves it empty.
    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    const QPixmap picture = GetProductBitmap(QStringLiteral("About_BMP"));
    Image1->setPixmap(picture);
    Image1->setFixedSize(picture.size());
    Image1->installEventFilter(this);
    auto *inner = new QVBoxLayout(Panel1);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(Image1, 0, Qt::AlignCenter);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(4000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TForm_Splash::Timer1Timer);
}

void TForm_Splash::Timer1Timer()
{
    Timer1->stop();
    close();
}

void TForm_Splash::showEvent(QShowEvent *event)
{
    // The size comes from the label, which the constructor fixed to the picture: 400 by 300 gives
    // a window of 405 by 305, and no picture gives 5 by 5. It must be set before the move, which
    // centres by rect().
    setFixedSize(Image1->width() + 5, Image1->height() + 5);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Started here and not in the constructor, so the four seconds count from the moment the
    // window is shown.
    Timer1->start();
    QDialog::showEvent(event);
}

void TForm_Splash::keyPressEvent(QKeyEvent *)
{
    close();
}

bool TForm_Splash::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Image1 && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

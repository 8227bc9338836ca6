/*
 * Builds the whole about window in its constructor: the product name strip on top, and below it
 * the picture on the left and the support texts over the closing button on the right. Name,
 * picture, phone and hours come from the product information functions. The window has a fixed
 * size and no title bar, so the button is its visible way out.
 */
#include "appcore/AboutBox.h"

#include "appcore/ProgInfo.h"
#include "foundation/WindowRoutines.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// At normal scale the picture takes 477 of the width, which leaves 692 - 477 - 2 = 213 for the
// support panel; the 2 are the one-pixel margins left and right.
constexpr int kWidth = 692;
constexpr int kHeight = 353;
constexpr int kImageWidth = 477;
constexpr int kStripHeight = 36;
} // namespace

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("About ") + GetProductName(false));
    FixSizeScaled(this, kWidth, kHeight);

    auto *frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Raised);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    ProductName = new QLabel(GetProductName(true), frame);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setAlignment(Qt::AlignCenter);
    // A font that needs more than the scaled strip height makes the strip taller, so the name is
    // not cut.
    ProductName->setFixedHeight(std::max(ScaleY(kStripHeight), ProductName->sizeHint().height()));
    ProductName->setStyleSheet(QStringLiteral("background: #0000c0; color: white; font-weight: bold;"));
    layout->addWidget(ProductName);

    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    layout->addLayout(body, 1);

    Image1 = new QLabel(frame);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedWidth(kImageWidth);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet(QStringLiteral("background: white;"));
    const QPixmap picture = GetProductBitmap(QStringLiteral("About_BMP"));
    // Without a picture the white panel stays empty. Otherwise it is fitted into 477 by 353 - 36 -
    // 2 = 315 with its proportions kept.
    if (!picture.isNull())
        Image1->setPixmap(picture.scaled(kImageWidth, kHeight - kStripHeight - 2, Qt::KeepAspectRatio,
                                         Qt::SmoothTransformation));
    body->addWidget(Image1);

    auto *support = new QFrame(frame);
    support->setStyleSheet(QStringLiteral("QFrame { background: white; }"));
    body->addWidget(support, 1);
    auto *texts = new QVBoxLayout(support);
    // The stretches above and below the labels centre them in the space over the button, which
    // stays at the bottom.
    texts->addStretch();
    const auto label = [&](const char *name, const QString &text) {
        auto *l = new QLabel(text, support);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignCenter);
        texts->addWidget(l);
        return l;
    };
    TechSupportLabel = label("TechSupportLabel", QStringLiteral("For Technical Support Call"));
    PhoneLabel = label("PhoneLabel", GetSupportPhone());
    DaysLabel = label("DaysLabel", QStringLiteral("Monday - Friday"));
    HoursLabel = label("HoursLabel", GetSupportHours());
    texts->addStretch();
    OKButton = new QPushButton(QStringLiteral("Done"), support);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    texts->addWidget(OKButton, 0, Qt::AlignHCenter);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

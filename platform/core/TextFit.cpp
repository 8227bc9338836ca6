/*
 * Works out the smallest size at which a control still shows its text. Controls other than push
 * buttons, and buttons without a caption, simply get their size hint.
 */
#include "platform/core/TextFit.h"

#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace orv {

QSize TextFitSize(const QWidget *control)
{
    const QSize hint = control->sizeHint();
    auto *button = qobject_cast<const QPushButton *>(control);
    if (!button || button->text().isEmpty())
        return hint;
    QSize contents = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    if (!button->icon().isNull())
        contents.rwidth() += button->iconSize().width() + 4;
    const QStyle *style = button->style();
    const int width = contents.width() + 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                      2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    // With a caption of 30, a margin of 6 and a frame of 2, the width is 30 + 12 + 4 = 46, even if
    // the hint says 75; a smaller hint wins.
    return QSize(std::min(width, hint.width()), hint.height());
}

} // namespace orv

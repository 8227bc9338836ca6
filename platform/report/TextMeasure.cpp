#include "platform/report/TextMeasure.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <memory>
#include <vector>

namespace orv::report {

namespace {

// The device every measurement is made on.
const QImage &measureDevice()
{
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(kDeviceResolution / 0.0254);
        img.setDotsPerMeterX(dotsPerMeter);
        img.setDotsPerMeterY(dotsPerMeter);
        return img;
    }();
    return device;
}

struct Entry {
    std::unique_ptr<QFontMetricsF> qt;
    FontMetrics metrics;
    // Reports measure the same words and amounts over and over; shaping is the costly part.
    QHash<QString, double> widths;
};
constexpr qsizetype kMaxCachedWidths = 20000;

QString metricsKey(const ReportFont &f)
{
    // Underline, strike-out, colour and rotation do not change the measures.
    return f.family + QLatin1Char('|') + QString::number(f.size, 'g', 10) + QLatin1Char('|')
        + QLatin1Char(f.bold ? 'b' : '-') + QLatin1Char(f.italic ? 'i' : '-');
}

bool sameMeasures(const ReportFont &a, const ReportFont &b)
{
    return a.size == b.size && a.bold == b.bold && a.italic == b.italic && a.family == b.family;
}

Entry &entryFor(const ReportFont &font)
{
    static QHash<QString, std::shared_ptr<Entry>> cache;
    // A report uses a few fonts and changes between them line by line and cell by cell:
    // the fonts used last are found by their measures, without making up a key.
    struct Recent {
        ReportFont font;
        Entry *entry;
    };
    static std::vector<Recent> recent;
    constexpr size_t kRecentFonts = 16;
    // A canvas asks for the measures of one font many times before it changes fonts.
    static size_t lastFound = 0;
    if (lastFound < recent.size() && sameMeasures(font, recent[lastFound].font))
        return *recent[lastFound].entry;
    for (size_t i = 0; i < recent.size(); ++i)
        if (sameMeasures(font, recent[i].font)) {
            lastFound = i;
            return *recent[i].entry;
        }
    auto &slot = cache[metricsKey(font)];
    if (!slot) {
        slot = std::make_shared<Entry>();
        slot->qt = std::make_unique<QFontMetricsF>(toQFont(font), &measureDevice());
        const double dpi = kDeviceResolution;
        slot->metrics.ascent = slot->qt->ascent() / dpi;
        slot->metrics.descent = slot->qt->descent() / dpi;
        slot->metrics.lineSpacing = slot->qt->lineSpacing() / dpi;
    }
    if (recent.size() >= kRecentFonts)
        recent.erase(recent.begin());
    recent.push_back({font, slot.get()});
    lastFound = recent.size() - 1;
    return *slot;
}

} // namespace

QFont toQFont(const ReportFont &font)
{
    QFont q(font.family);
    q.setPointSizeF(font.size > 0 ? font.size : 1.0);
    q.setBold(font.bold);
    q.setItalic(font.italic);
    q.setUnderline(font.underline);
    q.setStrikeOut(font.strikeOut);
    q.setKerning(false);
    q.setHintingPreference(QFont::PreferNoHinting);
    return q;
}

const FontMetrics &fontMetrics(const ReportFont &font)
{
    return entryFor(font).metrics;
}

double textWidth(const ReportFont &font, const QString &text)
{
    if (text.isEmpty())
        return 0;
    Entry &e = entryFor(font);
    const auto it = e.widths.constFind(text);
    if (it != e.widths.constEnd())
        return *it;
    if (e.widths.size() >= kMaxCachedWidths)
        e.widths.clear();
    const double w = e.qt->horizontalAdvance(text) / kDeviceResolution;
    e.widths.insert(text, w);
    return w;
}

} // namespace orv::report

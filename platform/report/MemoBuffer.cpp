#include "platform/report/MemoBuffer.h"

#include "platform/report/TextMeasure.h"

#include <QHash>

namespace orv::report {

void MemoBuffer::setText(const QString &text)
{
    m_text = text;
    m_pos = 0;
}

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// The position after the line break at `i` (CR LF counts as one break).
int afterBreak(const QString &text, int i)
{
    if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
        return i + 2;
    return i + 1;
}

QString withSpaces(QStringView s)
{
    QString out = s.toString();
    out.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return out;
}

} // namespace

namespace {

std::vector<WrappedLine> wrapUncached(const ReportFont &font, const QString &text, int from, double width,
                                      int maxLines)
{
    std::vector<WrappedLine> lines;
    const int len = int(text.size());
    int pos = std::clamp(from, 0, len);
    const double eps = 1e-9;
    while (pos < len && (maxLines < 0 || int(lines.size()) < maxLines)) {
        int paraEnd = pos;
        while (paraEnd < len && !isBreak(text[paraEnd]))
            ++paraEnd;

        WrappedLine line;
        double lineWidth = 0;
        int i = pos;
        bool wrapped = false;
        while (i < paraEnd) {
            const int blankStart = i;
            while (i < paraEnd && isBlank(text[i]))
                ++i;
            int wordEnd = i;
            while (wordEnd < paraEnd && !isBlank(text[wordEnd]))
                ++wordEnd;
            if (wordEnd == i) { // only blanks up to the line break
                i = paraEnd;
                break;
            }
            const QStringView blanks = QStringView(text).mid(blankStart, i - blankStart);
            const QStringView word = QStringView(text).mid(i, wordEnd - i);
            const double blanksWidth = blanks.isEmpty() ? 0 : textWidth(font, withSpaces(blanks));
            const double wordWidth = textWidth(font, word.toString());
            if (line.text.isEmpty()) {
                if (blanksWidth + wordWidth <= width + eps) {
                    line.text = withSpaces(blanks) + word.toString();
                    lineWidth = blanksWidth + wordWidth;
                    i = wordEnd;
                    continue;
                }
                // A word wider than the line: as many characters as fit, at least one.
                const QString piece = withSpaces(blanks) + word.toString();
                int take = 1;
                while (take < piece.size() && textWidth(font, piece.left(take + 1)) <= width + eps)
                    ++take;
                line.text = piece.left(take);
                i = blankStart + take;
                wrapped = true;
                break;
            }
            if (lineWidth + blanksWidth + wordWidth <= width + eps) {
                line.text += withSpaces(blanks) + word.toString();
                lineWidth += blanksWidth + wordWidth;
                i = wordEnd;
                continue;
            }
            i = blankStart;
            wrapped = true;
            break;
        }
        if (wrapped) {
            // The next line starts at the next word; blanks at a wrap are dropped.
            while (i < paraEnd && isBlank(text[i]))
                ++i;
            if (i >= paraEnd) {
                line.paragraphEnd = true;
                i = paraEnd < len ? afterBreak(text, paraEnd) : len;
            }
        } else {
            line.paragraphEnd = true;
            i = paraEnd < len ? afterBreak(text, paraEnd) : len;
        }
        line.end = i;
        pos = i;
        lines.push_back(std::move(line));
    }
    return lines;
}

// The whole wraps of the short texts last wrapped. A report wraps the same descriptions in
// room after room, and each memo twice: once to count its lines, once to print them.
class WrapCache {
public:
    // Longer texts are wrapped afresh: they are seldom printed again, and the wraps of
    // what is left of them at each line would fill the cache.
    static constexpr qsizetype kMaxText = 2000;

    const std::vector<WrappedLine> *find(const ReportFont &font, const QString &text, int from, double width) const
    {
        const auto it = m_wraps.constFind(text);
        if (it == m_wraps.constEnd())
            return nullptr;
        for (const Wrap &w : *it)
            if (w.from == from && w.width == width && w.size == font.size && w.bold == font.bold &&
                w.italic == font.italic && w.family == font.family)
                return &w.lines;
        return nullptr;
    }

    const std::vector<WrappedLine> &add(const ReportFont &font, const QString &text, int from, double width,
                                        std::vector<WrappedLine> lines)
    {
        if (m_count >= kMaxWraps) {
            m_wraps.clear();
            m_count = 0;
        }
        ++m_count;
        std::vector<Wrap> &wraps = m_wraps[text];
        wraps.push_back({from, width, font.family, font.size, font.bold, font.italic, std::move(lines)});
        return wraps.back().lines;
    }

private:
    struct Wrap {
        int from;
        double width;
        QString family;
        double size;
        bool bold, italic; // what the measures depend on
        std::vector<WrappedLine> lines;
    };
    static constexpr int kMaxWraps = 20000;
    QHash<QString, std::vector<Wrap>> m_wraps;
    int m_count = 0;
};

WrapCache &wrapCache()
{
    static WrapCache cache;
    return cache;
}

} // namespace

std::vector<WrappedLine> wrapText(const ReportFont &font, const QString &text, int from, double width,
                                  int maxLines)
{
    if (text.size() > WrapCache::kMaxText)
        return wrapUncached(font, text, from, width, maxLines);
    WrapCache &cache = wrapCache();
    const std::vector<WrappedLine> *lines = cache.find(font, text, from, width);
    if (!lines) {
        if (maxLines >= 0)
            return wrapUncached(font, text, from, width, maxLines);
        lines = &cache.add(font, text, from, width, wrapUncached(font, text, from, width, -1));
    }
    if (maxLines < 0 || size_t(maxLines) >= lines->size())
        return *lines;
    return std::vector<WrappedLine>(lines->begin(), lines->begin() + maxLines);
}

} // namespace orv::report

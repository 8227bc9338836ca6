/*
 * Leaves the encoding of JPEGs and of single TIFF pages to the report functions, and itself checks
 * the page list, opens and closes the TIFF and words the errors.
 */
#include "platform/imaging/PictureWriter.h"

#include "platform/core/QuietTiff.h"
#include "platform/report/PictureEncoding.h"

#include <QFile>

#include <tiffio.h>

namespace orv::imaging {

QByteArray encodeJpeg(const QImage &image, int quality, int smoothing, int dotsPerInch)
{
    return report::encodeJpeg(image, quality, smoothing, dotsPerInch);
}

bool writeTiffPages(const QString &path, const std::vector<QImage> &pages, int dotsPerInch, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (pages.empty())
        return fail(QStringLiteral("There are no pages to write."));
    // Checked before the file is opened, since mode "w" empties a file already at the path.
    for (const QImage &page : pages)
        if (page.isNull())
            return fail(QStringLiteral("A page has no picture."));
    TIFF *tif = openTiffQuietly(QFile::encodeName(path).constData(), "w");
    if (!tif)
        return fail(QStringLiteral("Cannot create the file %1.").arg(path));
    bool ok = true;
    for (size_t i = 0; i < pages.size() && ok; ++i)
        ok = report::writeTiffPage(tif, pages[i], int(i), int(pages.size()), dotsPerInch, COMPRESSION_NONE);
    // Reached after a failed page too, so the handle is released either way.
    TIFFClose(tif);
    // `fail` runs only when `ok` is false.
    return ok || fail(QStringLiteral("Cannot write the file %1.").arg(path));
}

} // namespace orv::imaging

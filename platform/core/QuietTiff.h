#pragma once
// libtiff reports errors and warnings through handlers that are process-wide, and
// ImageMagick's TIFF coder replaces them with its own the first time it reads a TIFF; its
// handlers abort the program when called outside ImageMagick. Every TIFF this program
// opens itself therefore carries handlers of its own, which keep the messages from the
// process-wide ones: failures are reported by the return values.
//
// Header-only, so that the folders using it link libtiff themselves.

#include <tiffio.h>

#include <memory>

namespace orv {

namespace detail {
inline int tiffSilent(TIFF *, void *, const char *, const char *, va_list) { return 1; }

struct TiffOptionsDeleter {
    void operator()(TIFFOpenOptions *options) const { TIFFOpenOptionsFree(options); }
};

inline std::unique_ptr<TIFFOpenOptions, TiffOptionsDeleter> quietTiffOptions()
{
    std::unique_ptr<TIFFOpenOptions, TiffOptionsDeleter> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), tiffSilent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), tiffSilent, nullptr);
    return options;
}
} // namespace detail

// TIFFOpen with the handle's own silent handlers.
inline TIFF *openTiffQuietly(const char *path, const char *mode)
{
    return TIFFOpenExt(path, mode, detail::quietTiffOptions().get());
}

// TIFFClientOpen with the handle's own silent handlers.
inline TIFF *openTiffClientQuietly(const char *name, const char *mode, thandle_t handle, TIFFReadWriteProc read,
                                   TIFFReadWriteProc write, TIFFSeekProc seek, TIFFCloseProc close,
                                   TIFFSizeProc size, TIFFMapFileProc map, TIFFUnmapFileProc unmap)
{
    return TIFFClientOpenExt(name, mode, handle, read, write, seek, close, size, map, unmap,
                             detail::quietTiffOptions().get());
}

} // namespace orv

#pragma once
// The compressed table container ("@LHC") and the plainer compressed blob form, the two
// forms in which tables and their blob values travel to and from the company data
// warehouse. All integers little-endian.
//
//   container: "@LHC", uncompressed size (signed 32-bit), CRC-32 of the uncompressed
//              bytes, then their LZHUF code to the end of the stream
//   blob:      uncompressed size (signed 32-bit), then the LZHUF code
//
// Each routine rewinds both streams first and writes the destination from position 0;
// the four fit a memory table's compression hooks (MemTable.h) as they are.

class QIODevice;

namespace orv::lzh {

inline constexpr const char *kNotLzhCompressed = "Not LZH Compressed !";
inline constexpr const char *kSizeMismatch = "Decompression Error: Size Mismatch !";
inline constexpr const char *kCrcError = "CRC Decompression Error !";

// Writes the container of the whole source.
void CompressLHC(QIODevice &source, QIODevice &destination);
// Reads a container and writes its bytes. Throws orv::Exception with kNotLzhCompressed
// for a source that does not begin with "@LHC" (compared with case), with kSizeMismatch
// for a header cut short, a negative size, a size that the code cannot hold or a decoded
// length that differs from it, and with kCrcError when the bytes' CRC differs from the
// stored one. The checks of the header run before anything is decoded; the destination
// keeps what was written before a later failure.
void DecompressLHC(QIODevice &source, QIODevice &destination);
// Writes the blob form of the whole source.
void CompressLZHBlob(QIODevice &source, QIODevice &destination);
// Reads the blob form; the decoded length and content are not checked, but a header cut
// short, a negative size and one that the code cannot hold are refused with kSizeMismatch.
void DecompressLZHBlob(QIODevice &source, QIODevice &destination);

} // namespace orv::lzh

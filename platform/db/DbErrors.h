#pragma once
// Error codes of the table engine, carried by orv::EDBEngineError.

namespace orv::db {

enum EngineError : int {
    ErrNone = 0,
    ErrIo = 0x2101,
    ErrCorrupt = 0x2102,
    ErrRecordDeleted = 0x2205,
    ErrKeyViolation = 0x2601,
    ErrTableNotFound = 0x2701,
    ErrLocked = 0x2801,
    ErrTableExists = 0x3301,
    ErrGeneral = 0x3401,
};

} // namespace orv::db

#pragma once

#include "data/Table.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

// Errors of packing; the class tells the engine's result code apart.
class EPackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
#define ZV_PACK_ERROR(name)                                                                        \
    class name : public EPackError {                                                               \
    public:                                                                                        \
        using EPackError::EPackError;                                                              \
    }
ZV_PACK_ERROR(EPack_IncorrectTblType);
ZV_PACK_ERROR(EPack_InvalidParam);
ZV_PACK_ERROR(EPack_InvalidHndl);
ZV_PACK_ERROR(EPack_UnknownTblType);
ZV_PACK_ERROR(EPack_UnknownDB);
ZV_PACK_ERROR(EPack_NoConfigFile);
ZV_PACK_ERROR(EPack_DBLimit);
ZV_PACK_ERROR(EPack_NoSuchTable);
ZV_PACK_ERROR(EPack_NeedExclAccess);
ZV_PACK_ERROR(EPack_NotSupported);
ZV_PACK_ERROR(EPack_InvalidDBSpec);
#undef ZV_PACK_ERROR

// Sounded once for every pack error when set: the main window installs the system's exclamation
// beep ("Alle Tabellen reindizieren" and emptying the catalogue pack every table).
extern std::function<void()> PackErrorBeep;

// A table object that packs the table it names: rewrites the file with its live records and
// rebuilds its indexes. Needs exclusive access to the file.
class TTablePack : public TTable {
public:
    using TTable::TTable;

    // The table must be open; raises EPackError or one of its subclasses on every failure.
    void Pack();

    // Returns when code is 0; otherwise raises the exception class that belongs to the code.
    virtual void CheckPackResult(std::uint16_t code);

private:
    std::string GetTableTypeName();
    void PackParadox();
};

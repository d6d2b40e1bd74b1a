#!/usr/bin/env python3
"""Looks at zip archives from outside the program.

list ARCHIVE    one line per entry: name, method, flag bits, local date as y m d H M S, size,
                then a last line "testzip OK" or "testzip BAD name" (CRC check of every entry)
badcrc ARCHIVE  changes the stored CRC-32 of the last entry (local header and directory)
make ARCHIVE NAME...  writes an archive whose entries have exactly these names
many ARCHIVE COUNT    writes an archive of COUNT small entries
padded ARCHIVE FILE...  writes an archive whose first entry "polster.bin" holds 4 GiB and 1 MiB
                of zeros (stored; the archive file is sparse there), so that the entries of the
                files after it begin past 4 GiB (zip64 offsets)
claims ARCHIVE NAME SIZE BYTES FILE...  writes the files under their bare names and an entry
                NAME of BYTES zeros whose directory claims SIZE bytes (a zip64 size past 4 GiB),
                as a hostile archive may: only the directory says so
"""
import os
import struct
import sys
import zipfile


def list_archive(path):
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            fields = [info.filename, info.compress_type, info.flag_bits, *info.date_time,
                      info.file_size]
            print("\t".join(str(f) for f in fields))
        bad = archive.testzip()
        print("testzip OK" if bad is None else "testzip BAD " + bad)


def bad_crc(path):
    with zipfile.ZipFile(path) as archive:
        last = archive.infolist()[-1]
    data = bytearray(open(path, "rb").read())
    local = last.header_offset + 14
    crc = struct.unpack_from("<I", data, local)[0] ^ 0x5A5A5A5A
    struct.pack_into("<I", data, local, crc)
    central = data.rfind(b"PK\x01\x02")
    struct.pack_into("<I", data, central + 16, crc)
    open(path, "wb").write(data)


def make(path, *names):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name in names:
            archive.writestr(zipfile.ZipInfo(name), b"eingeschleust")


def many(path, count):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as archive:
        for index in range(int(count)):
            archive.writestr("datei%06d.txt" % index, b"x")


class SparseWriter:
    """A file whose chunks of zeros are skipped over instead of written."""

    def __init__(self, path):
        self.file = open(path, "wb")

    def write(self, data):
        if data and data.count(0) == len(data):
            self.file.seek(len(data), 1)
        else:
            self.file.write(data)
        return len(data)

    def __getattr__(self, name):
        return getattr(self.file, name)


def padded(path, *files):
    out = SparseWriter(path)
    chunk = bytes(1 << 20)
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        info = zipfile.ZipInfo("polster.bin")
        info.compress_type = zipfile.ZIP_STORED
        with archive.open(info, "w", force_zip64=True) as entry:
            for _ in range(4097):
                entry.write(chunk)
        for name in files:
            archive.write(name, os.path.basename(name))
    out.file.close()


def claims(path, name, size, data_bytes, *files):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for file in files:
            archive.write(file, os.path.basename(file))
        archive.writestr(zipfile.ZipInfo(name), bytes(int(data_bytes)), zipfile.ZIP_DEFLATED)
        # The directory is written on closing, from these fields.
        archive.filelist[-1].file_size = int(size)


if __name__ == "__main__":
    {"list": list_archive, "badcrc": bad_crc, "make": make, "many": many,
     "padded": padded, "claims": claims}[sys.argv[1]](*sys.argv[2:])

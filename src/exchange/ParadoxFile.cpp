// Paradox tables (.db) through pxlib: the export writes one, the import reads one. Texts are
// stored in Windows-1252; memo and picture fields are not part of these tables.
#include "data/Field.h"
#include "exchange/TableExport.h"
#include "exchange/TableImport.h"
#include "exchange/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
extern "C" { // the header declares C functions without saying so
#include <paradox.h>
}
#include <stdexcept>

namespace {

constexpr int kMaxAlpha = 255; // bytes of a Paradox alpha field

struct DocDeleter {
    void operator()(pxdoc_t* doc) const {
        PX_close(doc);
        PX_delete(doc);
    }
};
using TDoc = std::unique_ptr<pxdoc_t, DocDeleter>;

} // namespace

namespace ExportWriters {

void Paradox(const TExportRows& rows, const TExportSettings& settings, const std::string& path) {
    auto cannotWrite = [&] {
        std::remove((path + ".part").c_str());
        return std::runtime_error("Die Datei \"" + path + "\" kann nicht geschrieben werden.");
    };
    size_t columns = rows.Fields.size();
    std::vector<std::vector<std::string>> texts = EncodedTexts(rows, TextCodec::ToCp1252);
    std::vector<int> widths = TextWidths(rows, texts, kMaxAlpha, "Paradox");
    TDoc doc(PX_new());
    if (!doc)
        throw cannotWrite();
    // pxlib owns the field list and frees it with the table.
    auto* fields =
        static_cast<pxfield_t*>(std::calloc(std::max<size_t>(columns, 1), sizeof(pxfield_t)));
    std::vector<char> types;
    for (size_t c = 0; c < columns; ++c) {
        pxfield_t& f = fields[c];
        f.px_fname = strdup(rows.FieldNames[c].substr(0, 25).c_str());
        switch (rows.Fields[c]->DataType()) {
        case TFieldType::ftInteger:
            f.px_ftype = pxfLong, f.px_flen = 4;
            break;
        case TFieldType::ftSmallint:
            f.px_ftype = pxfShort, f.px_flen = 2;
            break;
        case TFieldType::ftFloat:
            f.px_ftype = pxfNumber, f.px_flen = 8;
            break;
        case TFieldType::ftBoolean:
            f.px_ftype = pxfLogical, f.px_flen = 1;
            break;
        default:
            f.px_ftype = pxfAlpha, f.px_flen = widths[c];
        }
        types.push_back(f.px_ftype);
    }
    std::string part = path + ".part";
    // pxlib seeks back to its header after every record, and each seek of a file stream is a
    // write and a seek of the system: the table is built in memory and written in one piece.
    // Blocks hold at least one record each and are never more than half empty, so twice the
    // records' bytes and room for the header and two blocks are enough.
    size_t recordBytes = 0;
    for (size_t c = 0; c < columns; ++c)
        recordBytes += static_cast<size_t>(fields[c].px_flen);
    const size_t capacity = (rows.Records.size() + 1) * recordBytes * 2 + (size_t{1} << 17);
    std::unique_ptr<char[]> memory(new char[capacity]);
    std::unique_ptr<FILE, int (*)(FILE*)> table(fmemopen(memory.get(), capacity, "w+b"),
                                                std::fclose);
    if (!table || PX_create_fp(doc.get(), fields, static_cast<int>(columns), table.get(),
                               pxfFileTypNonIndexDB) < 0)
        throw cannotWrite();
    PX_set_parameter(doc.get(), "codepage", "1252");
    PX_set_parameter(doc.get(), "tablename", rows.TableName.c_str());
    // Records are written at their positions (inserting searches the table for a free slot);
    // an empty value stays all zero bytes.
    std::vector<char> data(static_cast<size_t>(doc->px_head->px_recordsize));
    for (size_t r = 0; r < rows.Records.size(); ++r) {
        std::fill(data.begin(), data.end(), 0);
        char* at = data.data();
        for (size_t c = 0; c < columns; ++c) {
            const TExportCell& cell = rows.Records[r][c];
            int len = fields[c].px_flen;
            if (types[c] == pxfAlpha && !texts[r][c].empty())
                PX_put_data_alpha(doc.get(), at, len, texts[r][c].data());
            else if (types[c] == pxfLogical && !cell.Text.empty())
                PX_put_data_byte(doc.get(), at, len, cell.Text == settings.BooleanTrue ? 1 : 0);
            else if (types[c] == pxfNumber && cell.Numeric)
                PX_put_data_double(doc.get(), at, len, cell.Number);
            else if (types[c] == pxfLong && cell.Numeric)
                PX_put_data_long(doc.get(), at, len, static_cast<int>(cell.Number));
            else if (types[c] == pxfShort && cell.Numeric)
                PX_put_data_short(doc.get(), at, len, static_cast<short>(cell.Number));
            at += len;
        }
        if (PX_put_recordn(doc.get(), data.data(), static_cast<int>(r)) < 0)
            throw cannotWrite();
    }
    doc.reset();
    if (std::fseek(table.get(), 0, SEEK_END) != 0)
        throw cannotWrite();
    const long length = std::ftell(table.get());
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(part.c_str(), "wb"), std::fclose);
    if (length <= 0 || static_cast<size_t>(length) >= capacity || !file ||
        std::fwrite(memory.get(), 1, static_cast<size_t>(length), file.get()) !=
            static_cast<size_t>(length) ||
        std::fclose(file.release()) != 0 || std::rename(part.c_str(), path.c_str()) != 0)
        throw cannotWrite();
}

} // namespace ExportWriters

namespace ImportReaders {

TImportRows ReadParadox(const std::string& path, const TImportSettings& settings) {
    TDoc doc(PX_new());
    if (!doc || PX_open_file(doc.get(), path.c_str()) < 0)
        throw std::runtime_error("Die Datei \"" + path + "\" ist keine lesbare Paradox-Tabelle.");
    auto decode = [](const char* bytes, int len) {
        std::string text(bytes, static_cast<size_t>(std::max(len, 0)));
        text.resize(std::strlen(text.c_str()));
        return TextCodec::IsValidUtf8(text) ? text : TextCodec::FromCp1252(text);
    };
    int fieldCount = PX_get_num_fields(doc.get());
    pxfield_t* fields = PX_get_fields(doc.get());
    TImportRows rows;
    for (int f = 0; f < fieldCount; ++f)
        rows.Titles.push_back(
            decode(fields[f].px_fname, static_cast<int>(std::strlen(fields[f].px_fname))));
    int records = PX_get_num_records(doc.get());
    std::vector<char> data(static_cast<size_t>(doc->px_head->px_recordsize));
    for (int r = 0; r < records; ++r) {
        if (!PX_get_record(doc.get(), r, data.data()))
            throw std::runtime_error("Der Datensatz " + std::to_string(r + 1) + " der Datei \"" +
                                     path + "\" kann nicht gelesen werden.");
        // Each field's bytes follow the previous one's. An empty value is all zero bytes (pxlib
        // reads an empty integer as -2147483648, so this is tested here).
        std::vector<TImportValue> row;
        char* at = data.data();
        for (int f = 0; f < fieldCount; ++f) {
            int len = fields[f].px_flen;
            std::string text;
            bool empty = std::all_of(at, at + len, [](char b) { return b == 0; });
            switch (empty ? 0 : fields[f].px_ftype) {
            case pxfAlpha: {
                char* value = nullptr;
                if (PX_get_data_alpha(doc.get(), at, len, &value) > 0 && value) {
                    text = decode(value, static_cast<int>(std::strlen(value)));
                    doc->free(doc.get(), value);
                }
                break;
            }
            case pxfLogical: {
                char value = 0;
                if (PX_get_data_byte(doc.get(), at, len, &value) > 0)
                    text = value ? settings.BooleanTrue : settings.BooleanFalse;
                break;
            }
            case pxfNumber:
            case pxfCurrency: {
                double value = 0;
                if (PX_get_data_double(doc.get(), at, len, &value) > 0)
                    text = NumberText(value, settings.DecimalSeparator);
                break;
            }
            case pxfLong:
            case pxfAutoInc: {
                long value = 0;
                if (PX_get_data_long(doc.get(), at, len, &value) > 0)
                    text = std::to_string(value);
                break;
            }
            case pxfShort: {
                short value = 0;
                if (PX_get_data_short(doc.get(), at, len, &value) > 0)
                    text = std::to_string(value);
                break;
            }
            default: // dates, times, memos and pictures are not read
                break;
            }
            at += len;
            row.emplace_back(std::move(text));
        }
        rows.Rows.push_back(std::move(row));
        rows.RowNumbers.push_back(r + 1);
    }
    return rows;
}

} // namespace ImportReaders

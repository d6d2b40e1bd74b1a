#include "CommaLocale.h"
#include "ExchangeFixture.h"
#include "builder/Pictures.h"

#include <gtest/gtest.h>

namespace {

class ImportTest : public ::testing::Test {
protected:
    TempProject project;
    TImportActions im;

    ImportTest() { im.FormCreate(); }

    // Imports the text into the table chosen, with the defaults of the import dialog.
    TImportResult Import(int table, const std::string& bytes, bool titleRow = false) {
        im.tables = table;
        im.PrepareImport();
        EXPECT_EQ(im.smiw.SourceFileName, ProjectDir + (table ? "items.txt" : "groups.txt"));
        WriteBytes(im.smiw.SourceFileName, bytes);
        im.smiw.TitleRow = titleRow;
        TImportResult result = im.RunImport();
        im.FinishImport();
        return result;
    }

    TTable& Items() {
        items.SetDatabaseName(ProjectDir + "data/");
        items.SetTableName("items");
        items.Close();
        items.Open();
        return items;
    }
    TTable items{"items"};
};

TEST_F(ImportTest, ValueCallbackFollowsTheFieldType) {
    im.tables = 1;
    im.PrepareImport();
    struct Case {
        const char* field;
        TImportValue in;
        TImportValue out;
    } cases[] = {
        {"Name", std::string("a\r\nb\nc"), std::string("a  b c")},
        {"Name", std::nullopt, std::string("")},
        {"Info", std::string("a\r\nb"), std::string("a\r\nb")},
        {"Price_one", std::string("1.234,50"), std::string("1234,50")},
        {"Price_one", std::string("12.5"), std::string("12,5")},
        {"Price_one", std::string("12,5"), std::string("12,5")},
        {"Price_one", std::nullopt, std::string("0,00")},
        {"Price_one", std::string(""), std::string("")},
        {"Group1", std::string(""), std::nullopt},
        {"Group1", std::string("7"), std::string("7")},
        {"Startpage", std::string(""), std::string("False")},
        {"Startpage", std::string("True"), std::string("True")},
        {"Thumb", std::string("/x.jpg;"), std::string("/x.jpg;")},
    };
    for (const Case& c : cases) {
        TImportValue v = c.in;
        im.smiwGetCellParams(im.imtable.FieldByName(c.field), v);
        EXPECT_EQ(v, c.out) << c.field << " " << c.in.value_or("(null)");
    }
    // Other separators chosen in the dialog read a number with both by them.
    im.smiw.ThousandSeparator = ",";
    im.smiw.DecimalSeparator = ".";
    TImportValue v = std::string("1,234.50");
    im.smiwGetCellParams(im.imtable.FieldByName("Price_one"), v);
    EXPECT_EQ(v, std::string("1234,50"));
}

TEST_F(ImportTest, BeforePostRules) {
    std::string jpeg = PictureFile("JPG", Qt::green);
    std::string pic = ProjectDir + "bild.jpg";
    WriteBytes(pic, jpeg);
    std::string stored = StorePicture("TJPEGImage", jpeg);
    std::string file = ";Ohne Id;;;;;;;;;;;;;;;;;\r\n"
                       "1;Leer;2;;;;;;;\"" +
                       pic +
                       ";\";;;;;;;;;\r\n"
                       "2;B;2;;;;;;;;" +
                       pic +
                       "\";;;;;;;;\r\n"
                       "3;C;2;;;;;;;\"\"\"" +
                       pic + "\";;;;;;;;;\r\n";
    TImportResult result = Import(1, file);
    EXPECT_EQ(result.Stored, 3);
    EXPECT_EQ(result.Dropped, 1);
    TTable& t = Items();
    EXPECT_EQ(t.RecordCount(), 3);
    ASSERT_TRUE(t.Locate("Id", 1));
    EXPECT_TRUE(t.FieldByName("Group1").IsNull());
    EXPECT_FALSE(t.FieldByName("Startpage").IsNull());
    EXPECT_FALSE(t.FieldByName("Startpage").AsBoolean());
    EXPECT_EQ(t.FieldByName("Thumb").AsBlob(), stored); // path and ";" in quotes
    ASSERT_TRUE(t.Locate("Id", 2));
    EXPECT_EQ(t.FieldByName("Image").AsBlob(), stored); // path and '"' unquoted
    ASSERT_TRUE(t.Locate("Id", 3));
    EXPECT_EQ(t.FieldByName("Thumb").AsBlob(), "\"" + pic); // a leading '"' stays
}

TEST_F(ImportTest, GermanSpreadsheetFile) {
    std::string bytes = ReadBytes(std::string(EXCHANGE_FIXTURES) + "/spreadsheet_de.txt");
    TImportResult result = Import(1, bytes, true);
    EXPECT_EQ(result.Stored, 2);
    TTable& t = Items();
    ASSERT_TRUE(t.Locate("Id", 5));
    EXPECT_EQ(t.FieldByName("Name").AsString(), "Käse €");
    EXPECT_EQ(t.FieldByName("Price_one").AsFloat(), 1234.5);
    EXPECT_EQ(t.FieldByName("Info").AsString(), "Zeile eins\r\nZeile; zwei");
    EXPECT_TRUE(t.FieldByName("Startpage").AsBoolean());
    EXPECT_EQ(t.FieldByName("Weight").AsFloat(), 0.5);
    ASSERT_TRUE(t.Locate("Id", 6));
    EXPECT_EQ(t.FieldByName("Name").AsString(), "Öl");
    EXPECT_EQ(t.FieldByName("Price_one").AsFloat(), 2.75);
    EXPECT_TRUE(t.FieldByName("Weight").IsNull());
}

TEST_F(ImportTest, UpdatesTheRecordWithTheSameId) {
    project.exec("items.db", "INSERT INTO items (Id, Name, Tax) VALUES (4, 'alt', 7)");
    Import(1, "4;neu\r\n", false);
    TTable& t = Items();
    EXPECT_EQ(t.RecordCount(), 1);
    ASSERT_TRUE(t.Locate("Id", 4));
    EXPECT_EQ(t.FieldByName("Name").AsString(), "neu");
    EXPECT_TRUE(t.FieldByName("Tax").IsNull()); // the row's empty cells are empty values
}

TEST_F(ImportTest, XlsFromAnotherProgram) {
    std::string xls = ProjectDir + "artikel.xls";
    std::string script = (project.root() / "write.py").string();
    WriteBytes(script, "import xlwt, sys\n"
                       "wb = xlwt.Workbook(encoding='utf-8')\n"
                       "ws = wb.add_sheet('Artikel')\n"
                       "rows = [['Id', 'Name', 'Price_one', 'Startpage'],\n"
                       "        [10, 'Grüner Tee', 12.5, 'True'],\n"
                       "        [11, 'Kanne', 1234.25, '']]\n"
                       "for r, row in enumerate(rows):\n"
                       "    for c, v in enumerate(row):\n"
                       "        ws.write(r, c, v)\n"
                       "wb.save(sys.argv[1])\n");
    std::string python =
        std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    ASSERT_EQ(std::system((python + " " + script + " " + xls).c_str()), 0);
    im.tables = 1;
    im.PrepareImport();
    im.smiw.SourceFileName = xls;
    im.smiw.Format = TImportFormat::Xls;
    im.smiw.TitleRow = true;
    EXPECT_EQ(im.RunImport().Stored, 2);
    im.FinishImport();
    TTable& t = Items();
    ASSERT_TRUE(t.Locate("Id", 10));
    EXPECT_EQ(t.FieldByName("Name").AsString(), "Grüner Tee");
    EXPECT_EQ(t.FieldByName("Price_one").AsFloat(), 12.5);
    EXPECT_TRUE(t.FieldByName("Startpage").AsBoolean());
    ASSERT_TRUE(t.Locate("Id", 11));
    EXPECT_EQ(t.FieldByName("Price_one").AsFloat(), 1234.25);
    EXPECT_FALSE(t.FieldByName("Startpage").AsBoolean());
}

TEST_F(ImportTest, ABadRowLeavesTheTableAsItWasAndIsNamed) {
    project.exec("items.db", "INSERT INTO items (Id, Name) VALUES (1, 'alt')");
    std::string broken = ProjectDir + "kaputt.jpg";
    WriteBytes(broken, "kein Bild");
    struct Case {
        const char* name;
        std::string file;
        int row;
        int column;
        const char* field;
    } cases[] = {
        {"a number the field refuses", "1;neu\r\n2;b;1\r\n3;c;x\r\n4;d\r\n", 3, 3, "Parent"},
        {"a float the field refuses", "2;b\r\n3;c;;;;;abc\r\n", 2, 7, "Price_one"},
        {"an unreadable picture", "2;b\r\n3;c;;;;;;;;" + broken + "\r\n", 2, 10, "Thumb"},
        {"a duplicate Id in append mode", "2;b\r\n2;c\r\n", 2, 0, ""},
    };
    auto before = TableValues("items");
    for (const Case& c : cases) {
        im.tables = 1;
        im.PrepareImport();
        if (std::string(c.name).find("append") != std::string::npos)
            im.smiw.Mode = TImportMode::Append;
        WriteBytes(im.smiw.SourceFileName, c.file);
        try {
            im.RunImport();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EImportError& e) {
            EXPECT_EQ(e.Row, c.row) << c.name;
            EXPECT_EQ(e.Column, c.column) << c.name;
            EXPECT_NE(std::string(e.what()).find("Zeile " + std::to_string(c.row)),
                      std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
        }
        im.FinishImport();
        EXPECT_EQ(TableValues("items"), before) << c.name;
        im.smiw = TImportSettings{};
    }
}

TEST_F(ImportTest, CancelChangesNothing) {
    project.exec("items.db", "INSERT INTO items (Id, Name) VALUES (1, 'alt')");
    auto before = TableValues("items");
    im.tables = 1;
    im.PrepareImport();
    WriteBytes(im.smiw.SourceFileName, "1;neu\r\n2;b\r\n3;c\r\n");
    TImportResult result = im.RunImport([](int done, int) { return done < 2; });
    im.FinishImport();
    EXPECT_TRUE(result.Cancelled);
    EXPECT_EQ(TableValues("items"), before);
}

TEST_F(ImportTest, SettingsFileKeepsTheSettings) {
    TImportSettings s;
    s.FieldDelimiter = "\t";
    s.ThousandSeparator = "'";
    s.DecimalSeparator = ".";
    s.Mode = TImportMode::Update;
    s.TitleRow = true;
    s.Format = TImportFormat::Xls;
    s.SourceFileName = "/tmp/a=b.txt";
    s.Mappings = {{"Name", 2}, {"Id", 0}};
    std::string path = ProjectDir + "vorgabe.imp";
    ImportSettingsFile::Save(s, path);
    TImportSettings back = ImportSettingsFile::Load(path);
    EXPECT_EQ(back.FieldDelimiter, "\t");
    EXPECT_EQ(back.RecordSeparator, "\r\n");
    EXPECT_EQ(back.ThousandSeparator, "'");
    EXPECT_EQ(back.DecimalSeparator, ".");
    EXPECT_EQ(back.Mode, TImportMode::Update);
    EXPECT_TRUE(back.TitleRow);
    EXPECT_EQ(back.Format, TImportFormat::Xls);
    EXPECT_EQ(back.SourceFileName, "/tmp/a=b.txt");
    EXPECT_EQ(back.Mappings, s.Mappings);
    WriteBytes(path, "irgendwas\n");
    EXPECT_THROW(ImportSettingsFile::Load(path), std::runtime_error);
}

} // namespace

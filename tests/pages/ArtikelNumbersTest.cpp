// Prices as a merchant types and reads them on the groups and articles page, on a machine whose
// locale names no region, where the program takes German number formats.
#include "ArtikelFixture.h"
#include "GermanNumbers.h"

#include "controls/DBEdit.h"
#include "controls/DBGrid.h"
#include "controls/DecimalNumber.h"
#include "data/Table.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>

class TArtikelNumbersTest : public TArtikelFormTest {
protected:
    void SetUp() override {
        TArtikelFormTest::SetUp();
        Page->ArticlePages->setCurrentIndex(1);
        HauptForm->activateWindow();
        ASSERT_TRUE(DataModul->items->Locate("Id", 2));
    }

    // Types the keys one by one into the price edit, emptied first, and leaves it with Tab.
    void TypePrice(const QString& keys) {
        Page->Price_oneEdit->setFocus();
        Page->Price_oneEdit->selectAll();
        QTest::keyClick(Page->Price_oneEdit, Qt::Key_Delete);
        QToolTip::hideText();
        QTest::keyClicks(Page->Price_oneEdit, keys);
    }

    GermanNumbers German;
};

// Separators in the wrong places are refused with a hint and never read as another number; an
// unfinished number stays as typed when the edit is left.
TEST_F(TArtikelNumbersTest, APriceIsStoredAsTypedOrRefusedWithAHint) {
    struct TCase {
        const char* Keys;
        const char* Shown; // the edit's text after the keys
        double Stored;     // the field's value after the keys
        bool Hint;
    };
    const TCase cases[] = {
        {"1.234,56", "1.234,56", 1234.56, false},
        {"1234,5", "1234,5", 1234.5, false},
        {"1,234.50", "1,23450", 1.2345, true}, // the full stop is refused with a hint
        {"12.34", "12.34", 12, true},          // no group of three: the hint, the text stays
    };
    for (const TCase& c : cases) {
        TypePrice(c.Keys);
        QTest::keyClick(Page->Price_oneEdit, Qt::Key_Tab);
        EXPECT_EQ(Page->Price_oneEdit->text(), c.Shown) << c.Keys;
        EXPECT_DOUBLE_EQ(DataModul->itemsPrice_one->AsFloat(), c.Stored) << c.Keys;
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(),
                  c.Hint ? DecimalEntry::RefusalText() : QString())
            << c.Keys;
    }
    EXPECT_TRUE(DecimalEntry::RefusalText().contains("1.234,56"));
}

// Every price of the page reads with a decimal comma, whole tax rates with two decimals as the
// prices beside them.
TEST_F(TArtikelNumbersTest, PricesAndTaxRatesAreShownInGerman) {
    Page->NameEdit->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(Page->Price_oneEdit->text(), "30,00");
    EXPECT_EQ(Page->TaxEdit->text(), "7,00");
    QAbstractItemModel* grid = Page->JfDbGrid1->model();
    EXPECT_EQ(grid->index(2, 3).data().toString(), "19,99");
    EXPECT_EQ(grid->index(2, 5).data().toString(), "19,00");
}

// The calculated twin of the price stays disabled and rounded through every reload, and Tab runs
// down the fields in the order they are read.
TEST_F(TArtikelNumbersTest, TheTwinPriceStaysDisabledAndTabRunsInReadingOrder) {
    for (int id : {1, 3, 2}) {
        ASSERT_TRUE(DataModul->items->Locate("Id", id));
        EXPECT_FALSE(Page->price_twoEdit->isEnabled()) << id;
    }
    EXPECT_EQ(Page->price_twoEdit->text(), "28,04"); // 30 gross at 7 %, net
    using W = QWidget*;
    const std::vector<std::pair<W, W>> steps = {
        {W(Page->SubtitleEdit), W(Page->Price_oneEdit)}, {W(Page->Price_oneEdit), W(Page->TaxEdit)},
        {W(Page->PricetextEdit), W(Page->ParentLookup)},
        {W(Page->Group2Lookup), W(Page->StartpageCheck)},
        {W(Page->StartpageCheck), W(Page->WeightEdit)},
        {W(Page->WeightEdit), W(Page->AttributLookup)}};
    for (const auto& [from, to] : steps) {
        from->setFocus();
        QApplication::processEvents();
        QTest::keyClick(from, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), to) << from->objectName().toStdString();
    }
}

// A price left half-typed is not posted as the last finished number: the post is refused with
// the hint, the record stays in edit state with the typed text, and the finished text posts.
TEST_F(TArtikelNumbersTest, APostWithAHalfTypedPriceIsRefusedAndTheTextStays) {
    TypePrice("8.90");
    try {
        DataModul->items->Post();
        ADD_FAILURE() << "the post went through with a half-typed price";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), DecimalEntry::RefusalText());
    }
    EXPECT_EQ(DataModul->items->State(), TDataSetState::dsEdit);
    EXPECT_EQ(Page->Price_oneEdit->text(), "8.90");

    TypePrice("8,90");
    DataModul->items->Post();
    EXPECT_EQ(DataModul->items->State(), TDataSetState::dsBrowse);
    EXPECT_DOUBLE_EQ(DataModul->itemsPrice_one->AsFloat(), 8.9);
}

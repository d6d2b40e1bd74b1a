// The builder page in a real main window: "Vorschau", the log, cancel, errors and the upload
// hand-over.
#include "MainWindowFixture.h"

#include "builder/BuildState.h"
#include "data/Globals.h"
#include "data/Sqlite.h"
#include "pages/BuildForm.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class BuildFormTest : public TMainWindowTest {
protected:
    void Template(const std::string& rel, const std::string& text) {
        fs::path path = fs::path(Folder.Path()) / "projekt/template" / rel;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Preview() const { return Folder.Path() + "projekt/preview/"; }
    std::string FileUrl(const std::string& path) const {
        return QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString();
    }
    static QStringList LogLines(TBuildForm* page) {
        QStringList lines;
        for (int i = 0; i < page->log->count(); ++i)
            lines << page->log->item(i)->text();
        return lines;
    }
};

TEST_F(BuildFormTest, PreviewEmptiesThePreviewFolderBuildsAndOpensTheStartPage) {
    Template("index.htm", "<macro name=optionsCompany/>\n");
    Template("pages/shop.css", "p{}\n");
    fs::create_directories(Preview() + "alt");
    std::ofstream(Preview() + "alt/stale.htm") << "x";
    ClearOutputFolder = 0;

    Choose("JfMenuItem13");
    EXPECT_EQ(ClearOutputFolder, 1);
    EXPECT_EQ(OutDir, Preview());
    EXPECT_FALSE(fs::exists(Preview() + "alt"));
    std::ifstream page(Preview() + "index.htm");
    std::string text((std::istreambuf_iterator<char>(page)), {});
    EXPECT_EQ(text, "Mein Shop\r\n");
    EXPECT_TRUE(fs::exists(Preview() + "pages/shop.css"));
    EXPECT_EQ(Answers->Opened, std::vector<std::string>{FileUrl(Preview() + "index.htm")});
    EXPECT_EQ(HauptForm->CurrentPageName(), "StartForm");
    EXPECT_TRUE(Answers->Shown.empty());
}

TEST_F(BuildFormTest, StartPageOpensUnderItsConfiguredName) {
    Template("index.htm", "Start\n");
    {
        zvsql::Database db(Folder.DataDir() + "options.db", zvsql::OpenMode::ReadWrite);
        db.exec("UPDATE options SET Startname = 'shop.html'");
    }
    Choose("JfMenuItem13");
    EXPECT_TRUE(fs::exists(Preview() + "shop.html"));
    EXPECT_FALSE(fs::exists(Preview() + "index.htm"));
    EXPECT_EQ(Answers->Opened, std::vector<std::string>{FileUrl(Preview() + "shop.html")});
}

// The cancel button is handled while the build runs; the build then ends with message 12 and
// the start page.
TEST_F(BuildFormTest, CancelShowsMessageTwelveAndTheStartPage) {
    Template("a.htm", "a\n");
    Template("b.htm", "b\n");
    QTimer::singleShot(0, HauptForm, [] {
        ASSERT_TRUE(BuildForm);
        BuildForm->JfSpeedButton1->click();
    });
    Choose("JfMenuItem13");
    ASSERT_EQ(Answers->Shown.size(), 1u);
    EXPECT_EQ(Answers->Shown[0].Kind, TBoxKind::Information);
    EXPECT_EQ(Answers->Shown[0].Text, "Abbruch durch Benutzer.");
    EXPECT_TRUE(Answers->Opened.empty());
    EXPECT_FALSE(fs::exists(Preview() + "b.htm"));
    EXPECT_EQ(HauptForm->CurrentPageName(), "StartForm");
}

// A template error is shown with its exact text; the page stays with its log, no browser.
TEST_F(BuildFormTest, TemplateErrorLeavesThePageWithItsLog) {
    Template("index.htm", "Start\n");
    Template("pages/fehler.htm", "<repeat name=items>\n");
    Template("zz.htm", "z\n");
    Choose("JfMenuItem13");
    ASSERT_EQ(Answers->Shown.size(), 1u);
    EXPECT_EQ(Answers->Shown[0].Kind, TBoxKind::Error);
    EXPECT_EQ(Answers->Shown[0].Text, "Error in template: 1 loops were not closed.");
    EXPECT_TRUE(Answers->Opened.empty());
    ASSERT_EQ(HauptForm->CurrentPageName(), "BuildForm");
    TBuildForm* page = BuildForm;
    EXPECT_EQ(LogLines(page), (QStringList{"Erstelle: index.htm", "Erstelle: pages/fehler.htm"}));
    EXPECT_EQ(page->JfLabel3->text(), "Shopseiten erstellen");
    EXPECT_EQ(page->JfSpeedButton1->text(), "Abbrechen");
    EXPECT_EQ(page->probarCaption->text(), "Status");
    EXPECT_EQ(page->LogCaption(),
              QString::fromStdString("Erstelle Shopseiten im Ordner: " + Preview()));
    EXPECT_FALSE(page->Button1->isVisible());
    // For a reviewer: the page as the user sees it.
    HauptForm->resize(900, 600);
    QApplication::processEvents();
    HauptForm->grab().save(
        QString::fromStdString(std::string(ZV_TEST_OUTPUT_DIR) + "/builder-page.png"));
}

// With UploadAfterBuild set, a finished build runs the main window's upload step instead of the
// browser; the builder page stays shown.
TEST_F(BuildFormTest, UploadAfterBuildHandsOverToTheUploadStep) {
    Template("index.htm", "Start\n");
    // The main window's own upload step; with no upload folder set it sends nothing.
    auto* upload = HauptForm->findChild<QPushButton*>("Button3");
    ASSERT_TRUE(upload);
    int uploads = 0;
    QObject::connect(upload, &QPushButton::clicked, [&] { ++uploads; });
    QTimer::singleShot(0, HauptForm, [] { UploadAfterBuild = 1; });
    Choose("JfMenuItem13");
    EXPECT_EQ(uploads, 1);
    EXPECT_TRUE(Answers->Opened.empty());
    EXPECT_EQ(HauptForm->CurrentPageName(), "BuildForm");
    EXPECT_EQ(BuildForm->probar->value(), BuildForm->probar->maximum());
}

} // namespace

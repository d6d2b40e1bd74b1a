// The page files: one file per page the engine writes, its text appended byte for byte.
#include "builder/BuildState.h"
#include "builder/ShopBuilder.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

void TShopBuilder::mlreportPageBegin(int pageNumb) {
    if (CancelBuild)
        return;
    CurPage = pageNumb;
    std::string name = OutFileName;
    const std::string stem =
        OutFileName.substr(0, OutFileName.size() >= 4 ? OutFileName.size() - 4 : 0);
    if (TemplateName == "items.htm")
        name = stem + itemsId.AsString() + ".htm";
    else if (TemplateName == "itemsna.htm" || TemplateName == "itemsno.htm" ||
             TemplateName == "itemspr.htm")
        name = stem + std::to_string(pageNumb) + ".htm";
    ProcessMessages();
    CloseOutFile();
    OutFailed = false;
    OutFile = std::fopen(name.c_str(), "wb");
    if (!OutFile)
        throw std::runtime_error("Cannot create file \"" + name + "\". " + std::strerror(errno));
    std::setvbuf(OutFile, nullptr, _IONBF, 0);
    OutPath = name;
    ++Pages;
}

void TShopBuilder::mlreportWriteString(std::string_view value) {
    ProcessMessages();
    if (CancelBuild || !OutFile)
        return;
    // The pieces of a page are gathered and written in large blocks, as a file buffer would.
    PageText.append(value);
    Bytes += static_cast<long long>(value.size());
    if (PageText.size() >= kPageTextBlock)
        WritePageText();
}

void TShopBuilder::WritePageText() {
    const bool written =
        std::fwrite(PageText.data(), 1, PageText.size(), OutFile) == PageText.size();
    const int error = errno;
    PageText.clear();
    if (!written)
        FailOutFile(error);
}

void TShopBuilder::mlreportPageEnd(int) {
    Step();
    CloseOutFile();
}

void TShopBuilder::CloseOutFile() {
    if (!OutFile)
        return;
    std::FILE* file = std::exchange(OutFile, nullptr);
    if (OutFailed) { // the page's write failure is already on its way out
        std::fclose(file);
        PageText.clear();
        return;
    }
    // What is left of the page goes out with the closing; a page that could not be written
    // whole ends the build, so that no truncated page is shown or published.
    bool written = std::fwrite(PageText.data(), 1, PageText.size(), file) == PageText.size();
    int error = errno;
    PageText.clear();
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written)
        FailOutFile(error);
}

void TShopBuilder::FailOutFile(int error) {
    // The first failure is the one reported; the closing of the page that the engine does on
    // its way out of the run adds no second one.
    OutFailed = true;
    throw std::runtime_error("Cannot write file \"" + OutPath + "\". " + std::strerror(error));
}

void TShopBuilder::DropOutFile() noexcept {
    if (OutFile)
        std::fclose(OutFile);
    OutFile = nullptr;
    PageText.clear();
}

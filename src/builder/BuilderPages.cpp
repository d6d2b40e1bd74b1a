// The page files: one file per page the engine writes, its text appended byte for byte.
#include "builder/BuildState.h"
#include "builder/ShopBuilder.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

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
    OutFile = std::fopen(name.c_str(), "wb");
    if (!OutFile)
        throw std::runtime_error("Cannot create file \"" + name + "\". " + std::strerror(errno));
    OutBuffer.resize(1 << 16);
    std::setvbuf(OutFile, OutBuffer.data(), _IOFBF, OutBuffer.size());
    OutPath = name;
    ++Pages;
}

void TShopBuilder::mlreportWriteString(std::string_view value) {
    ProcessMessages();
    if (CancelBuild || !OutFile)
        return;
    if (std::fwrite(value.data(), 1, value.size(), OutFile) != value.size())
        throw std::runtime_error("Cannot write file \"" + OutPath + "\". " + std::strerror(errno));
    Bytes += static_cast<long long>(value.size());
}

void TShopBuilder::mlreportPageEnd(int) {
    Step();
    CloseOutFile();
}

void TShopBuilder::CloseOutFile() {
    if (OutFile)
        std::fclose(OutFile); // errors on closing are ignored
    OutFile = nullptr;
}

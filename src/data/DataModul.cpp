#include "data/DataModul.h"

TDataModul* DataModul = nullptr;

struct TDataModul::FieldDef {
    TField* TDataModul::*member;
    const char* name;
    TFieldType type;
    int size = 0;
    TFieldKind kind = TFieldKind::fkData;
};

namespace {

constexpr TFieldType I = TFieldType::ftInteger;
constexpr TFieldType S = TFieldType::ftSmallint;
constexpr TFieldType F = TFieldType::ftFloat;
constexpr TFieldType L = TFieldType::ftBoolean;
constexpr TFieldType A = TFieldType::ftString;
constexpr TFieldType M = TFieldType::ftMemo;
constexpr TFieldType G = TFieldType::ftGraphic;
constexpr TFieldKind Calc = TFieldKind::fkCalculated;

} // namespace

TDataModul::TDataModul() {
    createTables();
    createFields();
    bindEvents();
    DataModuleCreate();
}

TDataModul::~TDataModul() = default;

void TDataModul::DataModuleCreate() {
    SuppressGroupScroll = 0;
}

TTable* TDataModul::addTable(const char* name, const char* file) {
    auto table = std::make_unique<TTable>(name);
    table->SetTableName(file);
    TTable* raw = table.get();
    members_.push_back(std::move(table));
    return raw;
}

void TDataModul::createTables() {
    options = addTable("options", "options.DB");
    groups = addTable("groups", "groups.DB");
    groups->SetIndexName("indexindex");
    items = addTable("items", "items.DB");
    groupslook = addTable("groupslook", "groups.db");
    members_.push_back(std::make_unique<TQuery>("Query"));
    Query = static_cast<TQuery*>(members_.back().get());
    content = addTable("content", "content.db");
    dis_amount = addTable("dis_amount", "dispatchamount.db");
    dis_weight = addTable("dis_weight", "dispatchweight.DB");
    dis_price = addTable("dis_price", "dispatchprice.DB");
    for (TTable* tier : {dis_amount, dis_weight, dis_price})
        tier->SetIndexName("Fromindex");
    shipping = addTable("shipping", "shipping.db");
    members_.push_back(std::make_unique<TTablePack>("TablePack1"));
    TablePack1 = static_cast<TTablePack*>(members_.back().get());
    attributs = addTable("attributs", "attributs.db");
    hidden = addTable("hidden", "hidden.db");
    ftp = addTable("ftp", "ftp.db");
    ftp->SetOwnerOnly(true);
}

void TDataModul::addFields(TTable* table, const std::vector<FieldDef>& defs) {
    for (const FieldDef& s : defs)
        this->*s.member = table->AddField(s.name, s.type, s.size, s.kind);
}

void TDataModul::createFields() {
    using D = TDataModul;
    addFields(options, {{&D::optionsCompany, "Company", A, 50},
                        {&D::optionsName, "Name", A, 50},
                        {&D::optionsForname, "Forname", A, 50},
                        {&D::optionsAdress1, "Adress1", A, 50},
                        {&D::optionsAdress2, "Adress2", A, 50},
                        {&D::optionsAdress3, "Adress3", A, 50},
                        {&D::optionsZip, "Zip", A, 10},
                        {&D::optionsTown, "Town", A, 50},
                        {&D::optionsCountry, "Country", A, 50},
                        {&D::optionsFon, "Fon", A, 20},
                        {&D::optionsFax, "Fax", A, 20},
                        {&D::optionsSupportmail, "Supportmail", A, 50},
                        {&D::optionsOrdermail, "Ordermail", A, 50},
                        {&D::optionsInternet, "Internet", A, 150},
                        {&D::optionsLogo_small, "Logo_small", G},
                        {&D::optionsLogo_big, "Logo_big", G},
                        {&D::optionsBackup, "Backup", L},
                        {&D::optionsTax, "Tax", F},
                        {&D::optionsShownet, "Shownet", L},
                        {&D::optionsDispatchprice_one, "Dispatchprice_one", F},
                        {&D::optionsDispatch, "Dispatch", L},
                        {&D::optionsDispatchtax, "Dispatchtax", F},
                        {&D::optionsStartname, "Startname", A, 50},
                        {&D::optionsMaxitems, "Maxitems", I},
                        {&D::optionsPolicy, "Policy", M, 240},
                        {&D::optionsdispatchprice_two, "dispatchprice_two", F, 0, Calc},
                        {&D::optionsMaxthumbheight, "Maxthumbheight", I},
                        {&D::optionsMaximgheight, "Maximgheight", I},
                        {&D::optionsMaximgwidth, "Maximgwidth", I},
                        {&D::optionsMaxthumbwidth, "Maxthumbwidth", I},
                        {&D::optionsStdcur, "Stdcur", A, 4},
                        {&D::optionsShowthumb, "Showthumb", L},
                        {&D::optionsThumbtopic, "Thumbtopic", L},
                        {&D::optionsPictothumb, "Pictothumb", L},
                        {&D::optionsHowtosend, "Howtosend", I},
                        {&D::optionsSkript, "Skript", A, 100},
                        {&D::optionsHomelink, "Homelink", A, 50},
                        {&D::optionsLinktarget, "Linktarget", S}});
    addFields(groups, {{&D::groupsId, "Id", I},
                       {&D::groupsParent, "Parent", I},
                       {&D::groupsName, "Name", A, 50},
                       {&D::groupsLevel, "Level", I},
                       {&D::groupsInfo, "Info", M, 240},
                       {&D::groupsSindex, "Sindex", I}});
    addFields(items, {{&D::itemsId, "Id", I},
                      {&D::itemsName, "Name", A, 50},
                      {&D::itemsParent, "Parent", I},
                      {&D::itemsGroup1, "Group1", I},
                      {&D::itemsGroup2, "Group2", I},
                      {&D::itemsSubtitle, "Subtitle", A, 100},
                      {&D::itemsPrice_one, "Price_one", F},
                      {&D::itemsprice_two, "price_two", F, 0, Calc},
                      {&D::itemsTax, "Tax", F},
                      {&D::itemsInfo, "Info", M, 240},
                      {&D::itemsThumb, "Thumb", G},
                      {&D::itemsImage, "Image", G},
                      {&D::itemsSymbol, "Symbol", L},
                      {&D::itemsPricetext, "Pricetext", A, 100},
                      {&D::itemsShortinfo, "Shortinfo", M, 240},
                      {&D::itemsAttribut, "Attribut", I},
                      {&D::itemsInput, "Input", L},
                      {&D::itemsStartpage, "Startpage", L},
                      {&D::itemsItemno, "Itemno", A, 50},
                      {&D::itemsWeight, "Weight", F}});
    itemsWeight->DisplayFormat = "0.00";
    addFields(groupslook, {{&D::groupslookId, "Id", I},
                           {&D::groupslookParent, "Parent", I},
                           {&D::groupslookName, "Name", A, 50}});
    addFields(content, {{&D::contentName, "Name", A, 50},
                        {&D::contentText, "Text", M, 240},
                        {&D::contentId, "Id", I}});
    createFieldsOfTiers();
    addFields(attributs, {{&D::attributsId, "Id", I},
                          {&D::attributsThumb, "Thumb", G},
                          {&D::attributsText, "Text", A, 100}});
    addFields(hidden, {{&D::hiddenId, "Id", I},
                       {&D::hiddenHiddenname, "Hiddenname", A, 50},
                       {&D::hiddenHiddenvalue, "Hiddenvalue", A, 50}});
    addFields(ftp, {{&D::ftpHost, "Host", A, 100},
                    {&D::ftpPort, "Port", I},
                    {&D::ftpUsername, "Username", A, 100},
                    {&D::ftpPassword, "Password", A, 100},
                    {&D::ftpProxy, "Proxy", A, 100},
                    {&D::ftpProxypassword, "Proxypassword", A, 100},
                    {&D::ftpProxyusername, "Proxyusername", A, 100},
                    {&D::ftpPassiv, "Passiv", L},
                    {&D::ftpDirectory, "Directory", A, 100}});
}

void TDataModul::createFieldsOfTiers() {
    using D = TDataModul;
    addFields(dis_amount, {{&D::dis_amountId, "Id", I},
                           {&D::dis_amountFromamount, "Fromamount", I},
                           {&D::dis_amountPrice_one, "Price_one", F},
                           {&D::dis_amountTax, "Tax", F},
                           {&D::dis_amountprice_two, "price_two", F, 0, Calc}});
    addFields(dis_weight, {{&D::dis_weightId, "Id", I},
                           {&D::dis_weightFromweight, "Fromweight", F},
                           {&D::dis_weightPrice_one, "Price_one", F},
                           {&D::dis_weightTax, "Tax", F},
                           {&D::dis_weightprice_two, "price_two", F, 0, Calc}});
    for (TField* f : {dis_weightPrice_one, dis_weightTax, dis_weightprice_two})
        f->DisplayFormat = f->EditFormat = "0.00";
    addFields(dis_price, {{&D::dis_priceId, "Id", I},
                          {&D::dis_priceFromprice, "Fromprice", F},
                          {&D::dis_pricePrice_one, "Price_one", F},
                          {&D::dis_priceTax, "Tax", F},
                          {&D::dis_priceprice_two, "price_two", F, 0, Calc}});
    addFields(shipping, {{&D::shippingId, "Id", I},
                         {&D::shippingName, "Name", A, 50},
                         {&D::shippingPrice_one, "Price_one", F},
                         {&D::shippingTax, "Tax", F},
                         {&D::shippingText, "Text", A, 50},
                         {&D::shippingprice_two, "price_two", F, 0, Calc}});
}

void TDataModul::bindEvents() {
    auto bind = [this](void (TDataModul::*handler)(TTable&)) {
        return [this, handler](TTable& sender) { (this->*handler)(sender); };
    };
    options->OnCalcFields = bind(&TDataModul::optionsCalcFields);
    options->OnNewRecord = bind(&TDataModul::optionsNewRecord);
    groups->BeforeDelete = bind(&TDataModul::groupsBeforeDelete);
    groups->AfterScroll = bind(&TDataModul::groupsAfterScroll);
    groups->OnNewRecord = bind(&TDataModul::groupsNewRecord);
    items->OnCalcFields = bind(&TDataModul::itemsCalcFields);
    items->OnNewRecord = bind(&TDataModul::itemsNewRecord);
    dis_amount->OnCalcFields = bind(&TDataModul::dis_amountCalcFields);
    dis_weight->OnCalcFields = bind(&TDataModul::dis_weightCalcFields);
    dis_price->OnCalcFields = bind(&TDataModul::dis_priceCalcFields);
    shipping->OnCalcFields = bind(&TDataModul::shippingCalcFields);
    dis_amount->OnNewRecord = bind(&TDataModul::dis_amountNewRecord);
    dis_weight->OnNewRecord = bind(&TDataModul::dis_weightNewRecord);
    dis_price->OnNewRecord = bind(&TDataModul::dis_priceNewRecord);
    shipping->OnNewRecord = bind(&TDataModul::shippingNewRecord);
    attributs->OnNewRecord = bind(&TDataModul::attributsNewRecord);
    hidden->OnNewRecord = bind(&TDataModul::hiddenNewRecord);
    content->OnNewRecord = bind(&TDataModul::contentNewRecord);
}

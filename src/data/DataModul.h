#pragma once

#include "data/Query.h"
#include "data/Table.h"
#include "data/TablePack.h"

#include <functional>
#include <memory>
#include <vector>

// The data module: one table object per project table (plus `groupslook` on the groups file),
// the query for the new-record and cascade statements, and the packer. It gives new records
// their Id and defaults, computes the net/gross prices, cascades group deletion and filters the
// articles by the current group. Table members are pointers owned by the module
// (`DataModul->items->Open()`); field objects are pointers named table + field.
class TDataModul {
public:
    TDataModul();
    ~TDataModul();
    TDataModul(const TDataModul&) = delete;
    TDataModul& operator=(const TDataModul&) = delete;

    // Binds every table and the query to ProjectDir + "data/" and opens options, ftp, groups,
    // groupslook and attributs.
    void OpenAll();
    // Posts every table in edit or insert state, then renumbers. A table whose post fails keeps
    // its state and edits; the others are still posted and the renumbering still runs, then the
    // first error is thrown, so that no caller takes unsaved edits for saved ones.
    void PostAll();
    void CloseAll();
    // The members of the plain table class, in member order.
    std::vector<TTable*> plainTables() const;
    // Packs every table; the module's tables must be closed.
    void ReindexAll();
    // Empties items and groups, packs, and opens the tables again.
    void EmptyGroupsAndItems();

    // The article filter; also called by the groups page when its filter box changes.
    void groupsAfterScroll(TTable& sender);

    unsigned char SuppressGroupScroll = 0;
    // Hooks for the layers above, both set by the main window: the group renumbering run last
    // by PostAll, and the hourglass cursor.
    std::function<void()> OnRenumberGroups;
    std::function<void(bool busy)> OnBusyCursor;

    // Members in creation order; each table's field objects follow it.
    TTable* options;
    TField *optionsCompany, *optionsName, *optionsForname, *optionsAdress1, *optionsAdress2,
        *optionsAdress3, *optionsZip, *optionsTown, *optionsCountry, *optionsFon, *optionsFax,
        *optionsSupportmail, *optionsOrdermail, *optionsInternet, *optionsLogo_small,
        *optionsLogo_big, *optionsBackup, *optionsTax, *optionsShownet, *optionsDispatchprice_one,
        *optionsDispatch, *optionsDispatchtax, *optionsStartname, *optionsMaxitems, *optionsPolicy,
        *optionsdispatchprice_two, *optionsMaxthumbheight, *optionsMaximgheight,
        *optionsMaximgwidth, *optionsMaxthumbwidth, *optionsStdcur, *optionsShowthumb,
        *optionsThumbtopic, *optionsPictothumb, *optionsHowtosend, *optionsSkript, *optionsHomelink,
        *optionsLinktarget;
    TTable* groups;
    TField *groupsId, *groupsParent, *groupsName, *groupsLevel, *groupsInfo, *groupsSindex;
    TTable* items;
    TField *itemsId, *itemsName, *itemsParent, *itemsGroup1, *itemsGroup2, *itemsSubtitle,
        *itemsPrice_one, *itemsprice_two, *itemsTax, *itemsInfo, *itemsThumb, *itemsImage,
        *itemsSymbol, *itemsPricetext, *itemsShortinfo, *itemsAttribut, *itemsInput,
        *itemsStartpage, *itemsItemno, *itemsWeight;
    TTable* groupslook;
    TField *groupslookId, *groupslookParent, *groupslookName;
    TQuery* Query;
    TTable* content;
    TField *contentName, *contentText, *contentId;
    TTable* dis_amount;
    TField *dis_amountId, *dis_amountFromamount, *dis_amountPrice_one, *dis_amountTax,
        *dis_amountprice_two;
    TTable* dis_weight;
    TField *dis_weightId, *dis_weightFromweight, *dis_weightPrice_one, *dis_weightTax,
        *dis_weightprice_two;
    TTable* dis_price;
    TField *dis_priceId, *dis_priceFromprice, *dis_pricePrice_one, *dis_priceTax,
        *dis_priceprice_two;
    TTable* shipping;
    TField *shippingId, *shippingName, *shippingPrice_one, *shippingTax, *shippingText,
        *shippingprice_two;
    TTablePack* TablePack1;
    TTable* attributs;
    TField *attributsId, *attributsThumb, *attributsText;
    TTable* hidden;
    TField *hiddenId, *hiddenHiddenname, *hiddenHiddenvalue;
    TTable* ftp;
    TField *ftpHost, *ftpPort, *ftpUsername, *ftpPassword, *ftpProxy, *ftpProxypassword,
        *ftpProxyusername, *ftpPassiv, *ftpDirectory;

    // Event handlers.
    void optionsCalcFields(TTable& sender);
    void optionsNewRecord(TTable& sender);
    void groupsBeforeDelete(TTable& sender);
    void groupsNewRecord(TTable& sender);
    void itemsCalcFields(TTable& sender);
    void itemsNewRecord(TTable& sender);
    void dis_amountCalcFields(TTable& sender);
    void dis_weightCalcFields(TTable& sender);
    void dis_priceCalcFields(TTable& sender);
    void shippingCalcFields(TTable& sender);
    void dis_amountNewRecord(TTable& sender);
    void dis_weightNewRecord(TTable& sender);
    void dis_priceNewRecord(TTable& sender);
    void shippingNewRecord(TTable& sender);
    void attributsNewRecord(TTable& sender);
    void hiddenNewRecord(TTable& sender);
    void contentNewRecord(TTable& sender);
    void DataModuleCreate();

private:
    struct FieldDef;
    TTable* addTable(const char* name, const char* file);
    void addFields(TTable* table, const std::vector<FieldDef>& defs);
    void createTables();
    void createFields();
    void createFieldsOfTiers();
    void bindEvents();
    void assignNextId(TField* id, const char* sqlTable);
    void assignNextIdAndTax(TField* id, const char* sqlTable, TField* tax);
    void setTaxDefault(TField* tax);
    void calcPrice(TField* one, TField* tax, TField* two);

    std::vector<std::unique_ptr<TComponent>> members_;
};

extern TDataModul* DataModul;

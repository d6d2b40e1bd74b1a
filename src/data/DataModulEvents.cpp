#include "data/DataModul.h"

#include "data/DbErrors.h"
#include "data/Globals.h"
#include "data/NetGross.h"

#include <climits>
#include <exception>

namespace {

// Closes the query on every way out: it is always closed between uses.
class QueryUse {
public:
    QueryUse(TQuery& query, const std::string& sql) : query_(query) {
        query_.Close();
        query_.SQL = sql;
    }
    ~QueryUse() { query_.Close(); }
    QueryUse(const QueryUse&) = delete;
    QueryUse& operator=(const QueryUse&) = delete;

private:
    TQuery& query_;
};

} // namespace

void TDataModul::assignNextId(TField* id, const char* sqlTable) {
    QueryUse use(*Query, std::string("SELECT MAX(ID) AS mvalue FROM ") + sqlTable);
    Query->Open();
    int highest = Query->FieldByName("mvalue").AsInteger();
    if (highest == INT_MAX)
        throw EIntOverflow();
    id->SetAsInteger(highest + 1);
}

void TDataModul::assignNextIdAndTax(TField* id, const char* sqlTable, TField* tax) {
    assignNextId(id, sqlTable);
    setTaxDefault(tax);
}

void TDataModul::setTaxDefault(TField* tax) {
    try {
        tax->SetAsFloat(optionsTax->AsFloat());
    } catch (const std::exception&) {
        tax->SetAsFloat(0);
    }
}

void TDataModul::calcPrice(TField* one, TField* tax, TField* two) {
    double result;
    try {
        result = OtherPriceForm(one->AsFloat(), tax->AsFloat(), optionsShownet->AsBoolean());
    } catch (const std::exception&) {
        result = 0;
        try {
            result = one->AsFloat();
        } catch (const std::exception&) {
        }
    }
    two->SetAsFloat(result);
}

void TDataModul::optionsCalcFields(TTable&) {
    calcPrice(optionsDispatchprice_one, optionsDispatchtax, optionsdispatchprice_two);
}

void TDataModul::itemsCalcFields(TTable&) {
    calcPrice(itemsPrice_one, itemsTax, itemsprice_two);
}

void TDataModul::dis_amountCalcFields(TTable&) {
    calcPrice(dis_amountPrice_one, dis_amountTax, dis_amountprice_two);
}

void TDataModul::dis_weightCalcFields(TTable&) {
    calcPrice(dis_weightPrice_one, dis_weightTax, dis_weightprice_two);
}

void TDataModul::dis_priceCalcFields(TTable&) {
    calcPrice(dis_pricePrice_one, dis_priceTax, dis_priceprice_two);
}

void TDataModul::shippingCalcFields(TTable&) {
    calcPrice(shippingPrice_one, shippingTax, shippingprice_two);
}

void TDataModul::optionsNewRecord(TTable&) {
    setTaxDefault(optionsDispatchtax);
}

void TDataModul::groupsNewRecord(TTable&) {
    assignNextId(groupsId, "groups");
}

void TDataModul::itemsNewRecord(TTable&) {
    assignNextId(itemsId, "items");
    std::string group = groupsId->AsString();
    if (!group.empty())
        itemsParent->SetAsString(group);
    else
        itemsParent->SetAsInteger(-1);
    setTaxDefault(itemsTax);
}

void TDataModul::dis_amountNewRecord(TTable&) {
    assignNextIdAndTax(dis_amountId, "dispatchamount", dis_amountTax);
}

void TDataModul::dis_weightNewRecord(TTable&) {
    assignNextIdAndTax(dis_weightId, "dispatchweight", dis_weightTax);
}

void TDataModul::dis_priceNewRecord(TTable&) {
    assignNextIdAndTax(dis_priceId, "dispatchprice", dis_priceTax);
}

void TDataModul::shippingNewRecord(TTable&) {
    assignNextIdAndTax(shippingId, "shipping", shippingTax);
}

void TDataModul::attributsNewRecord(TTable&) {
    assignNextId(attributsId, "attributs");
}

void TDataModul::hiddenNewRecord(TTable&) {
    assignNextId(hiddenId, "hidden");
}

void TDataModul::contentNewRecord(TTable&) {
    assignNextId(contentId, "content");
}

void TDataModul::groupsBeforeDelete(TTable&) {
    std::string id = groupsId->AsString();
    // An article being typed is stored first; it goes with the group when it is one of its own.
    const bool itemsOpen = items->Active();
    if (itemsOpen &&
        (items->State() == TDataSetState::dsEdit || items->State() == TDataSetState::dsInsert))
        items->Post();
    {
        // One transaction on items: a failure half-way changes no article.
        QueryUse use(*Query, "");
        Query->ExecSQLBatch({"UPDATE items SET group1 = NULL WHERE group1 = " + id,
                             "UPDATE items SET group2 = NULL WHERE group2 = " + id,
                             "DELETE FROM items WHERE parent = " + id});
    }
    // The article list shows the file as the cascade left it: no rows of deleted articles.
    if (itemsOpen)
        items->Refresh();
}

void TDataModul::groupsAfterScroll(TTable&) {
    if (SuppressGroupScroll)
        return;
    std::string id = groupsId->AsString();
    if (id.empty())
        return;
    if (ArticleFilterOn == 1) {
        items->SetFilter("parent = -1 OR parent = " + id + " OR group1 = " + id +
                         " OR group2 = " + id);
        items->SetFiltered(true);
    } else {
        items->SetFilter("");
        items->SetFiltered(false);
    }
}

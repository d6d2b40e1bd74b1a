#include "pages/ImportForm.h"

#include "pages/ExchangeWidgets.h"
#include "pages/ImportDialog.h"
#include "shell/PlatformServices.h"

#include <QButtonGroup>

QPointer<TImportForm> ImportForm;

TImportForm::TImportForm(QWidget* host)
    : QWidget(host), ShowDialog([](QDialog& dialog) { return dialog.exec(); }) {
    tables = ExchangeWidgets::BuildPage(this, 149, 151, 150, [this] { JfSpeedButton1Click(); });
    FormCreate();
}

void TImportForm::FormCreate() {
    Actions.FormCreate();
}

void TImportForm::JfSpeedButton1Click() {
    Actions.tables = tables->checkedId();
    struct Closer {
        TImportActions& actions;
        ~Closer() { actions.FinishImport(); }
    } closer{Actions};
    Actions.PrepareImport();
    TImportDialog dialog(this, Actions.smiw, Actions.imtable);
    if (ShowDialog(dialog) != QDialog::Accepted)
        return;
    ExchangeWidgets::TProgress progress(this, "Importing...");
    TImportResult result = Actions.RunImport(progress.Callback());
    if (result.Cancelled)
        Services().ShowMessage(TBoxKind::Information,
                               "Der Import wurde abgebrochen; die Tabelle wurde nicht verändert.");
    else
        Services().ShowMessage(TBoxKind::Information,
                               std::to_string(result.Stored) + " Datensätze importiert, " +
                                   std::to_string(result.Dropped) + " Zeilen übergangen.");
}

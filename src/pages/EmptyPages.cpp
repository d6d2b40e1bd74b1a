#include "pages/EmptyPages.h"

QPointer<TFirmenForm> FirmenForm;
QPointer<TVersandForm> VersandForm;
QPointer<TAGBForm> AGBForm;
QPointer<TOptionenForm> OptionenForm;
QPointer<TExportForm> ExportForm;
QPointer<TImportForm> ImportForm;

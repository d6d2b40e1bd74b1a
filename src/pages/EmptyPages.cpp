#include "pages/EmptyPages.h"

QPointer<TExportForm> ExportForm;
QPointer<TImportForm> ImportForm;

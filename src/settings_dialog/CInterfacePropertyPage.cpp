/*
 * Ties eight check boxes to snapshot fields by control id; the same Check calls fill the page and
 * read it back, as the exchange's direction decides.
 */
#include "settings_dialog/CInterfacePropertyPage.h"

namespace tq {

void CInterfacePropertyPage::DoDataExchange(DataExchange& exchange) {
    SettingsValues& values = Values();
    exchange.Check(1028, values.BasicPanel);
    exchange.Check(1027, values.MathPanel);
    exchange.Check(1170, values.LettersPanel);
    exchange.Check(1204, values.TasksPanel);
    exchange.Check(1205, values.SymbolsPanel);
    exchange.Check(1206, values.UnitConversionPanel);
    exchange.Check(1097, values.UseSuggestWnd);
    exchange.Check(1166, values.SaveSingleFormula);
}

}  // namespace tq

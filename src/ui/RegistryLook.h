#pragma once

#include "ui/ButtonStates.h"
#include "ui/RecordPage.h"

#include <QList>

class DataGrid;
class QHBoxLayout;
class QPushButton;

// What record screens of every subsystem share beyond the record page: their record buttons and
// the striped list of the accounts screens.

// The six record buttons with "Sair" at the right, as captioned by most registries and by those
// that show their keys.
inline const QList<BarButton> kRecordBar{{"btnNovo", "Novo"},         {"btnAlterar", "Editar"},
                                         {"btnSalvar", "Salvar"},     {"btnCancelar", "Cancelar"},
                                         {"btnExcluir", "Excluir"},   {nullptr, nullptr},
                                         {"btnSair", "Sair [ESC]"}};
inline const QList<BarButton> kRecordBarWithKeys{{"btnNovo", "&Novo [F1]"},         {"btnAlterar", "&Editar [F2]"},
                                                 {"btnSalvar", "&Salvar [F5]"},     {"btnCancelar", "&Cancelar [F4]"},
                                                 {"btnExcluir", "E&xcluir [F3]"},   {nullptr, nullptr},
                                                 {"btnSair", "Fecha&r [ESC]"}};

// The buttons made from one of the tables above, in its order.
RecordButtons recordButtons(const QList<QPushButton*>& made);

// The record buttons of a table above put into the bar: recordButtons(addBarButtons(...)).
RecordButtons addRecordButtons(QWidget* bar, QHBoxLayout* layout, const QList<BarButton>& table = kRecordBar);

// Odd rows (counted from 1) in white on grey, even rows in black on white.
void stripeRows(DataGrid* grid);

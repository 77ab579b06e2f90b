#pragma once

#include "ui/ButtonStates.h"
#include "ui/RecordForm.h"

class Dataset;
class DataGrid;
class DbEdit;

// "Cadastro de Seção": the sections of the current branch, whose order fixes the order of the
// products on kits and pads. The buttons follow the state of the row.
class TfrmCadSecao : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmCadSecao(QWidget* parent = nullptr);

private:
    void btnSalvarClick();

    Dataset* tblSecao;
    RecordButtons botoes;
    DataGrid* DBGrid1;
    DbEdit* edtSecao;
    DbEdit* edtOrdem;
};

#pragma once

#include "ui/ButtonStates.h"
#include "ui/RecordForm.h"

class Dataset;
class DataGrid;
class DbEdit;

// "Cadasto de Grupo de Contas Gerencial": the groups of management accounts of the current
// branch. The buttons follow the state of the row; typing on the list starts editing the group.
class TfrmCadastoGrupoContas : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmCadastoGrupoContas(QWidget* parent = nullptr);

protected:
    bool screenKeyPress(QKeyEvent* event) override;

private:
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();

    Dataset* tblGrupos;
    RecordButtons botoes;
    DataGrid* DBGrid1;
    DbEdit* edtDescricao;
};

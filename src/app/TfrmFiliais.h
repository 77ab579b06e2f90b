#pragma once

#include "ui/RecordForm.h"

class DataGrid;
class Dataset;
class QPushButton;

// The branch list: every company row; a double-click makes that row's company the current branch
// and closes the list, "Sair [ESC]" or Esc closes it without a change.
class TfrmFiliais : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmFiliais(QWidget* parent = nullptr);

    DataGrid* grdFiliais = nullptr;
    QPushButton* btnSair = nullptr;

private:
    void grdFiliaisDblClick(int row);

    Dataset* qryFiliais = nullptr;
};

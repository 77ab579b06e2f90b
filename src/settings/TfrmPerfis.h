#pragma once

#include "ui/ButtonStates.h"
#include "ui/RecordForm.h"

class Dataset;
class DataGrid;
class DbEdit;
class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Perfis de Usuário", opened from the users screen: the profiles (add, rename) and what each may
// use, one line per command of the main window grouped by its tabs, then the acts checked inside
// the screens. A profile is unrestricted until "Sem restrições" is unticked and its rights are
// recorded with "Gravar Permissões".
class TfrmPerfis : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmPerfis(QWidget* parent = nullptr);

    // The line of a command or act in the tree, or null.
    QTreeWidgetItem* item(const QString& right) const;

private:
    void buildTree();
    void carregarDireitos();
    void atualizarEstados();
    void btnGravarDireitosClick();

    Dataset* tblPerfil;
    RecordButtons botoes;
    DataGrid* DBGrid1;
    DbEdit* edtPerfil;
    QCheckBox* chkSemRestricao;
    QTreeWidget* tvDireitos;
    QPushButton* btnGravarDireitos;
};

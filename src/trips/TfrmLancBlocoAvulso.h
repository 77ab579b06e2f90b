#pragma once

#include "ui/RecordForm.h"

class Dataset;
class DbLookupCombo;
class QPushButton;
class QWidget;

// "Lançamento Avulso de Bloco": one more pad of a chosen kit for a trip being settled, numbered
// after the kit's last pad in the trip and with that pad's dates.
class TfrmLancBlocoAvulso : public TfrmModelo {
    Q_OBJECT
public:
    TfrmLancBlocoAvulso(int codlote, QWidget* parent = nullptr);

    // Opens the screen for the trip; true when a pad was written, so the caller refreshes its pad
    // list.
    static bool lancaAvulso(QWidget* opener, int codlote);

    bool lancou() const { return lancou_; }

private:
    void estadoInicial();
    void btnNovoClick();
    void btnSalvarClick();
    void btnCancelarClick();

    int codlote_;
    bool lancou_ = false;
    Dataset* qryKits;
    DbLookupCombo* cbKit;
    QPushButton* btnNovo;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;
    QPushButton* btnSair;
};

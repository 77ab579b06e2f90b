#pragma once

#include "ui/ButtonStates.h"
#include "ui/RecordForm.h"

#include <QString>
#include <optional>

class DataGrid;
class Dataset;
class DbEdit;
class DbRadioGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

// Line arithmetic of the kit screen, in fixed point: amounts are read to 1/10000 and the line
// total is rounded to cents, halves away from zero.
namespace KitMath {
// qt × punit as SQL number text with two decimals ("2469.12"); nothing when either is not a
// number.
std::optional<QString> lineTotal(const QString& typedQt, const QString& typedPunit);
}  // namespace KitMath

// "Montagem de Kists": the kit models, a description and its product lines with quantity, price,
// line total, suggested sale price and commission. "Novo" writes the kit at once so its lines
// have its code; every line inserted or removed is written at once together with the kit's totals.
class TfrmMontaKit : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmMontaKit(QWidget* parent = nullptr);

private:
    void buildDetalhes(QWidget* page);
    void buildListagem(QWidget* page);

    void pesquisar();
    void mostrarKit();
    void abreItens();
    void abreTotais();
    QString codigoKit() const;
    void modoEdicao(bool editing);
    // Writes the kit's line count and value from its lines, in the transaction of the line change.
    bool gravaTotais(QString* error);

    void localizaProduto();
    void calculaTotal();
    // The line boxes empty again after a line is inserted, the product code "0".
    void limpaLinha();
    void btnInserirClick();
    void excluirItem();

    void btnNovoClick();
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();
    void btnGerarBlocosClick();

    bool kitNovo_ = false;  // "S" after "Novo": "Cancelar" deletes the kit and its lines
    // "VL. TOTAL" was typed by the user after the quantity and price it would be computed from:
    // "Inserir" keeps it; otherwise the line's total is quantity × price, whatever had the focus.
    bool totalDigitado_ = false;
    // The product whose values the line boxes hold (looked up by Enter or picked), "" when none.
    QString produtoDaLinha_;

    Dataset* tblKit;
    Dataset* qryLista;
    Dataset* qryItens;
    Dataset* qryTotais;

    RecordButtons botoes;
    QPushButton* btnNovo;
    QPushButton* btnAlterar;
    QPushButton* btnSalvar;
    QPushButton* btnCancelar;
    QPushButton* btnExcluir;
    QPushButton* btnSair;
    QPushButton* btnGerarBlocos;
    QTabWidget* PageControl1;
    QWidget* tabDetalhes;
    QWidget* tabListagem;

    DbEdit* edtDescricao;
    QLineEdit* edtCodProduto;
    QLabel* lblProduto;
    QLineEdit* edtQtde;
    QLineEdit* edtComissao;
    QLineEdit* edtVlUnitario;
    QLineEdit* edtVlTotal;
    QLineEdit* edtSugestao;
    QLineEdit* edtObs;
    QLineEdit* edtComissaoKit;
    QPushButton* btnInserir;
    DataGrid* grdItens;
    QLabel* lblQtItens;
    QLabel* lblVolumes;
    QLabel* lblVlTotal;
    QLabel* lblVlSugestao;

    QLineEdit* edtPesquisa;
    DbRadioGroup* rgPesquisa;
    DataGrid* grdKits;
};

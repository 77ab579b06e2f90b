#pragma once

#include "ui/ButtonStates.h"
#include "ui/RecordForm.h"

#include <optional>

class Dataset;
class DataGrid;
class DbEdit;
class DbLookupCombo;
class QLabel;
class QLineEdit;

// The price arithmetic of the product registry. Every number is first scaled to 1/10000 and
// results are rounded to cents with halves to even, so the screen gives the cents the price
// lists have always had.
namespace PrecoProduto {

// Suggested price to the final customer: sale × 100 / (100 − commission). Nothing when the
// commission is 100 (there is no such price).
std::optional<double> sugerido(double venda, double comissao);
// Profit over the purchase price, in percent. Nothing when the purchase price is 0.
std::optional<double> markup(double venda, double compra);
// Sale price: purchase × (1 + markup / 100).
double venda(double markup, double compra);

}  // namespace PrecoProduto

// "Cadastro de Produtos": the products of every branch in the grid, searched within the current
// branch. Edits are held until "Salvar" writes all of them in one transaction; closing the screen
// without it discards them.
class TfrmCadProdutos : public TfrmModelo {
    Q_OBJECT
public:
    explicit TfrmCadProdutos(QWidget* parent = nullptr);

private:
    void criaCampos();
    void abreConsultas();
    void ajustaComissaoPorEmpresa();

    void btnNovoClick();
    void btnAlterarClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnExcluirClick();
    void DBGrid1DblClick();

    void pesquisa();
    void posicionaProduto();
    void mostraQuantidade();
    void carregaSecoes();
    // Re-reads the branch list without moving the grid, then points the list at the grid's product.
    void releListaFilial();

    void campoAlterado(int index);
    void calculaSugerido();
    void calculaMarkup();
    void calculaVenda();

    Dataset* tblProdutos;        // every product of every branch: the grid and the fields
    Dataset* qryProdutosFilial;  // the current branch's products, which the search filters
    Dataset* qrySecao;           // sections offered to a product
    Dataset* qryFiltroSecao;
    Dataset* qryFiltroDepto;
    Dataset* qryEmpresa;

    RecordButtons botoes;
    DataGrid* DBGrid1;
    QLineEdit* edtPesquisa;
    QLabel* lblQuantidade;
    DbLookupCombo* cbDepartamento;
    DbLookupCombo* cbFiltroSecao;
    DbLookupCombo* cbSecao;
    DbEdit* edtDescricao;
    DbEdit* edtPCompra;
    DbEdit* edtMarkUp;
    DbEdit* edtPunit;
    DbEdit* edtPercomis;
    DbEdit* edtPsugestao;

    bool manterGrade_ = false;  // the branch list moves without taking the grid along
};

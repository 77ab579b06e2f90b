#include "settlement/TfrmPrestacaoDeContas.h"

#include "ui/Messages.h"

void TfrmPrestacaoDeContas::abreFicha(QWidget* opener, const CollectionCard& card)
{
    Q_UNUSED(opener);
    Q_UNUSED(card);
    Messages::information("Prestação de contas da ficha ainda não disponível.");
}

#include "trips/TfrmLancBlocoAvulso.h"

#include "ui/Messages.h"

bool TfrmLancBlocoAvulso::lancaAvulso(QWidget* opener, int codlote)
{
    Q_UNUSED(opener);
    Q_UNUSED(codlote);
    Messages::information("Lançamento avulso de bloco ainda não disponível.");
    return false;
}

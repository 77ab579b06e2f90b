#pragma once

#include "settlement/SettlementTrip.h"
#include "ui/RecordForm.h"

#include <QList>

class QPushButton;
class QTabWidget;

// "Prestação de Contas da Viagem": the settlement of one returned trip. The header shows the
// trip; each tab is a class of its own working on the one SettlementContext the screen holds.
class TfrmPrestaContasDireto : public TfrmModelo {
    Q_OBJECT
public:
    TfrmPrestaContasDireto(const SettlementTrip& trip, QWidget* parent = nullptr);

    SettlementContext& context() { return *ctx_; }
    // The tab of that caption ("Listagem", "Comissões"), or null.
    SettlementTab* tab(const QString& caption) const;

private:
    void buildHeader();

    SettlementContext* ctx_;
    QTabWidget* PageControl1;
    QList<SettlementTab*> tabs_;
    QPushButton* btnSair;
};

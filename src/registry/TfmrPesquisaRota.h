#pragma once

#include "ui/SearchDialog.h"

#include <functional>

// "Pesquisa De Rota": finds a route of any branch by any part of its description.
class TfmrPesquisaRota : public SearchDialog {
    Q_OBJECT
public:
    explicit TfmrPesquisaRota(QWidget* parent = nullptr);

    // What the opener does with the chosen route (the trip screen takes its description and code
    // and looks it up); the dialog closes afterwards.
    void onRoutePicked(std::function<void(int codRotaVenda, const QString& descricao)> handOver);
};

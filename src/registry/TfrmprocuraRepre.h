#pragma once

#include "ui/SearchDialog.h"

#include <functional>

// "Procura Representante": finds an active employee of any branch by part of the name.
class TfrmprocuraRepre : public SearchDialog {
    Q_OBJECT
public:
    explicit TfrmprocuraRepre(QWidget* parent = nullptr);

    // What the opener does with the chosen employee (the trip screen puts him in its seller edit
    // and looks him up); the dialog closes afterwards.
    void onEmployeePicked(std::function<void(int codfunc)> handOver);
};

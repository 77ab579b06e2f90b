#pragma once

#include "report/TextDocument.h"

#include <QDateTime>
#include <QString>

class Dataset;

// "Relação de Contas Gerenciais": one account a line, in the order of the dataset's rows, on
// pages of 88 lines by 96 columns at eight lines per inch, the heading on every page. The
// document comes back finished, ready for the preview.
TextDocument relacaoContasGerenciais(const Dataset& contas, const QString& login, const QDateTime& impressoEm);

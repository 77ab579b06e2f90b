#pragma once

#include "registry/RegistryLook.h"

#include <QStringList>

class QHBoxLayout;

// The record buttons given by their captions alone, in the order Novo, Editar, Salvar, Cancelar,
// Excluir, Sair; the same buttons as recordButtons(addBarButtons(..., kRecordBar)).
inline const QStringList kRecordCaptions{"Novo", "Editar", "Salvar", "Cancelar", "Excluir", "Sair [ESC]"};
inline const QStringList kRecordCaptionsWithKeys{"&Novo [F1]",     "&Editar [F2]",  "&Salvar [F5]",
                                                 "&Cancelar [F4]", "E&xcluir [F3]", "Fecha&r [ESC]"};

// The six buttons in the bar, "Sair" at its right end, named btnNovo, btnAlterar, btnSalvar,
// btnCancelar, btnExcluir and btnSair.
RecordButtons addRecordButtons(QHBoxLayout* bar, const QStringList& captions = kRecordCaptions);

#pragma once

#include "report/BandedReport.h"
#include "report/TextDocument.h"

#include <QString>
#include <optional>

// The most lines of a kit one pad sheet holds: a longer kit goes on over a second sheet with the
// same headings, its boxes and totals once, on the last.
constexpr int kLinhasPorFolha = 60;

// The printouts of the pads a trip carries, started from block entry for one row of its pad list
// (a trip and a kit). Each builds its document and shows it in the preview; closing the preview
// prints nothing.

// The row of block entry's pad list a print is made for.
struct PadListRow {
    QString codviagem;
    QString codkit;
    QString descricao;  // the kit's description
    QString rota;
};

// The numbered customer registration sheets that go with the pads: one page per number, from the
// first to the last, for the dot-matrix printer (66 lines of 139 columns, eight lines per inch).
// The first sheets are made at once, the others as they are needed (Printable::buildMore).
TextDocument fichasCadastro(const QString& rota, int first, int last);
// More sheets than this at once are printed only when the user confirms.
constexpr int kFichasSemPerguntar = 300;

// "Kit": one landscape page per pad of the trip and kit, in the order the pads were made, with the
// pad's lines twice (at least 32 and 29 ruled rows) and its totals. A trip carries hundreds of pads, so
// the report is made a page at a time: the preview opens on the first pad while the others are
// still to be read.
class TfrmRelKit {
public:
    explicit TfrmRelKit(const PadListRow& row);
    // The report with its first page made and the others to come (Printable::buildMore), or
    // nothing when a query failed (the error was shown).
    std::optional<BandedReport> start();
    // The report with every page made, or nothing when a query failed.
    std::optional<BandedReport> build();
    // Starts the report and previews it; false when nothing could be shown.
    bool preview();

    static constexpr int kLinhasEsquerda = 32;
    static constexpr int kLinhasDireita = 29;

private:
    bool addPad(BandedReport& report, const QString& codbloco, const QString& fantasia) const;
    PadListRow row_;
};

// "Impressão Contrato": the lines of the trip's pads of the kit, one row per product, with the
// customer form and the seller's boxes.
class TfrmContratoBrutos {
public:
    explicit TfrmContratoBrutos(const PadListRow& row);
    std::optional<BandedReport> build();
    bool preview();

private:
    PadListRow row_;
};

// "Prestação de Contas": the accounting sheet of the trip's pads of the kit, one row per product.
class TfrmPrestacaoContas {
public:
    explicit TfrmPrestacaoContas(const PadListRow& row);
    std::optional<BandedReport> build();
    bool preview();

    // The sheet's title for a kit of that many lines.
    static QString titulo(int qtitens);

private:
    PadListRow row_;
};

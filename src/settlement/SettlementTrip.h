#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QWidget>

class Dataset;

// The trip being settled, as the settlement selection listed it. It is taken from the list's
// current row when the settlement screen opens and stays the same while that screen is open.
struct SettlementTrip {
    int codlote = 0;
    int codfunc = 0;  // the trip's chief
    int codrota = 0;
    QString lote;         // the trip's name
    QString rota;         // the route's description
    QString veiculo;      // the vehicle's description
    QString placa;
    QString funcionario;  // the chief's nickname, or name when he has none
    QDate dtsaida, dtchegada;

    // The trip of the current row of a list with the selection's columns.
    static SettlementTrip fromRow(const Dataset& row);
    // The trip's code as every statement of the settlement takes it: its digits.
    QString code() const;
};

// What the tabs of the settlement screen share: the trip, the values read when the screen opens,
// and the news one tab gives the others.
class SettlementContext : public QObject {
    Q_OBJECT
public:
    explicit SettlementContext(const SettlementTrip& trip, QObject* parent = nullptr);

    const SettlementTrip& trip() const { return trip_; }
    QString code() const { return trip_.code(); }

    // The chief's code, as the pads' list finds it when the screen opens (empty when none).
    QString CodChefeViagem;
    // The system parameters row ("select * from paramgerais"), open while the screen is.
    Dataset* qryparametros;

Q_SIGNALS:
    // Pads were linked, unlinked, deleted or added: lists built on the trip's pads re-read them.
    void padsChanged();
    // A pad of the list was settled (it has its customer): the entries of the trip are re-read.
    void padSettled();
    // Expenses, entries or a card's settlement changed what the trip's balance adds up.
    void balanceChanged();

private:
    SettlementTrip trip_;
};

// One tab of the settlement screen. The screen builds every tab when it opens, then runs their
// opening steps in the order of the tabs.
class SettlementTab : public QWidget {
    Q_OBJECT
public:
    explicit SettlementTab(SettlementContext& context, QWidget* parent = nullptr);

    // The tab's part of the screen's opening: its lists are read for the trip.
    virtual void abrir() {}
    // The tab's lists that act on Enter (open the row) instead of moving to the next control.
    virtual QList<QWidget*> takesEnter() const { return {}; }

protected:
    SettlementContext& ctx;
};

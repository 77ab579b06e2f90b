/*
 * Sets a customer's municipality in one of two ways: a search by name in u_nfe_municipios through
 * the SearchDialog, or a lookup by a typed code. Both paths end in writeMunicipality, which puts
 * the customer row into edit when needed and copies the city, country code, state, country and
 * postal code; the dialog's pick also sets codmunicipio. A pick goes to the customer registry's
 * row while frmCadClientes exists, else to fieldRegistrationCustomer; being a QPointer, that one
 * reads as null once its dataset is deleted, and the pick is then dropped.
 */
#include "registry/TfrmProcMunicipios.h"

#include "db/Dataset.h"
#include "db/SqlHelpers.h"
#include "db/Text.h"
#include "registry/TfrmCadClientes.h"
#include "ui/Messages.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

QPointer<Dataset> fieldRegistrationCustomer;

namespace {

// Only the letters a to z are raised: "São Paulo" becomes "SãO PAULO", as the list is kept.
QString raisePlainLetters(const QString& name)
{
    QString out = name;
    for (QChar& c : out)
        if (c >= 'a' && c <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return out;
}

// The customer row a pick goes to: the registry's when it is open, else the field registration's.
Dataset* pickTarget()
{
    if (frmCadClientes)
        return frmCadClientes->customerRow();
    return fieldRegistrationCustomer.data();
}

void writeMunicipality(Dataset& customer, const Dataset& picked, const QString& city)
{
    // When the row is neither in edit nor able to enter it, nothing is written and the caller is
    // not told; lookupMunicipality still returns true afterwards.
    if (!customer.isEditing() && !customer.edit())
        return;
    customer.setValue("cidade", city);
    customer.setValue("codpais", picked.value("codpais"));
    customer.setValue("uf", picked.value("uf"));
    customer.setValue("pais", picked.value("pais"));
    // The municipality's cepmu column fills the customer's cep.
    customer.setValue("cep", picked.value("cepmu"));
}

}  // namespace

TfrmProcMunicipios::TfrmProcMunicipios(QWidget* parent)
    : SearchDialog(parent)
{
    setObjectName(QStringLiteral("frmProcMunicipios"));
    setWindowTitle(QStringLiteral("Procura de Municípios"));
    auto* caption = new QLabel(QStringLiteral("Digite o nome da CIDADE do Cliente"), Panel1);
    caption->setBuddy(Edit1);
    barLayout()->insertWidget(0, caption);
    btnSair->setText(QStringLiteral("Fechar [ESC]"));
    btnSair->setToolTip(QStringLiteral("FECHAR [ESC]"));

    setColumns({
        {QStringLiteral("CÓDIGO"), QStringLiteral("id"), {}, 70},
        {QStringLiteral("CÓD.UF"), QStringLiteral("iduf"), {}, 60},
        {QStringLiteral("CIDADE"), QStringLiteral("nome"), {}, 280},
        {QStringLiteral("UF"), QStringLiteral("uf"), {}, 40},
    });
    setQuery([](const QString& typed) {
        // Each search turns the typed text into a like pattern through sqlLike and lists the
        // matches by name.
        return QStringList{"select * from u_nfe_municipios where nome like " + sqlLike(typed) + " order by nome"};
    });
    setInitialSearch({}, false);  // empty until the user types

    setPick([](const Dataset& row) {
        Dataset* customer = pickTarget();
        if (!customer)
            return;
        // The name keeps the accents of the list here, while the lookup by code removes them
        // before raising the letters.
        writeMunicipality(*customer, row, raisePlainLetters(row.value("nome").toString()));
        customer->setValue("codmunicipio", row.value("id"));
    });
}

bool TfrmProcMunicipios::screenKeyPress(QKeyEvent* event)
{
    // Down arrow anywhere but in the list moves to the list.
    if (event->key() == Qt::Key_Down && !grid_->hasFocus()) {
        // The key is consumed once the list has focus; every other key goes on to SearchDialog.
        grid_->setFocus();
        return true;
    }
    return SearchDialog::screenKeyPress(event);
}

bool lookupMunicipality(Dataset& customer, const QString& typedCode, QWidget* parent)
{
    QString typed = typedCode.trimmed();
    // An empty code becomes "0", which passes the number test and is looked up as id 0.
    if (typed.isEmpty())
        typed = QStringLiteral("0");
    // One to nine digits: at most 999999999, which fits an int, so toInt cannot overflow.
    static const QRegularExpression number(QStringLiteral("^\\d{1,9}$"));
    if (!number.match(typed).hasMatch()) {
        Messages::warning(QStringLiteral("O código do município deve ser um número: '%1'").arg(typedCode.trimmed()));
        return false;
    }
    const QString code = SomenteNumeros(typed);
    // The code is written only when the row is already in edit and the stored value reads
    // differently.
    if (customer.isEditing() && customer.value("codmunicipio").toString() != code)
        customer.setValue("codmunicipio", code.toInt());

    Dataset found;
    // At this point the code is digits only, and it goes into the statement as it is.
    found.setSql("select id,iduf,ucase(nome) nome,codpais,uf,pais,cepmu from u_nfe_municipios where id=" + code);
    if (!found.open())
        return false;  // the error box has told why; the customer is not saved without it
    if (!found.isEmpty()) {
        writeMunicipality(customer, found, RemoveAcentos(found.value("nome").toString()).toUpper());
        return true;
    }
    // When nothing is found the answer does not change the result: the function returns true
    // whether the user searches or not.
    const Messages::Button answer = Messages::show({QStringLiteral("Atenção"),
                                                    QStringLiteral("Não foi encontrado esse município. Deseja procura-lo agora?"),
                                                    Messages::Icon::Warning,
                                                    {Messages::Button::Yes, Messages::Button::No},
                                                    Messages::Button::Yes});
    if (answer == Messages::Button::Yes) {
        // The QPointer reads as null if the dialog is deleted during exec, and deleting null does
        // nothing.
        QPointer<TfrmProcMunicipios> dialog = new TfrmProcMunicipios(parent);
        dialog->exec();
        delete dialog.data();
    }
    return true;
}

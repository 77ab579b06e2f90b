#pragma once

#include "registry/RegistryImport.h"
#include "ui/RecordForm.h"

#include <QList>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// "Importar clientes..." and "Importar produtos...": a spreadsheet's columns matched to the
// registry's fields, every row shown with its problems, and the good rows imported together.
class TfrmImportacao : public TfrmModelo {
    Q_OBJECT
public:
    TfrmImportacao(RegistryImport::Target target, QWidget* parent = nullptr);

    // Reads the file and matches its columns by their titles; false when it could not be read (told).
    bool abrePlanilha(const QString& path);
    // The rows as checked now.
    const QList<RegistryImport::Row>& linhas() const { return rows_; }

    QPushButton* btnAbrir;
    QPushButton* btnImportar;
    QPushButton* btnExportarRecusadas;
    QPushButton* btnSair;
    QList<QComboBox*> cbColunas;  // one per field, in the order of the fields
    QTableWidget* grdPrevia;
    QLabel* lblSituacao;

private:
    void btnAbrirClick();
    void btnImportarClick();
    void btnExportarRecusadasClick();
    void confere();
    void mostra();

    RegistryImport::Target target_;
    Spreadsheet::Sheet sheet_;
    QString fileName_;
    QList<RegistryImport::Row> rows_;
    bool filling_ = false;
};

class TfrmImportaClientes : public TfrmImportacao {
    Q_OBJECT
public:
    explicit TfrmImportaClientes(QWidget* parent = nullptr)
        : TfrmImportacao(RegistryImport::Target::Customers, parent)
    {
    }
};

class TfrmImportaProdutos : public TfrmImportacao {
    Q_OBJECT
public:
    explicit TfrmImportaProdutos(QWidget* parent = nullptr)
        : TfrmImportacao(RegistryImport::Target::Products, parent)
    {
    }
};

#pragma once

#include <QString>

class QBoxLayout;
class QLabel;
class QLineEdit;

class QLineEdit;
class QWidget;

// Routines of the record forms that need no form of their own: the payment receipt, which is a
// plain window, uses them too. The text routines (SomenteNumeros, RemovePontos, VirgulaParaPonto,
// RemoveAcentos) live in db/Text.h.

// The money display of every dataset of the window: floating-point fields shown as ",0.00;-,0.00".
void FormataCamposValor(QWidget* window);

// Closes every open dataset of the window; datasets already closed are left alone.
void FechaConsultas(QWidget* window);

// Paints the edit fields of the window: the one with the focus yellow, the others white. Edit
// fields are line edits, spin and date edits, editable drop-downs and memos, plain or data-bound.
void DestacaCampoAtivo(QWidget* window);
bool isEditField(const QWidget* widget);

// The operating system, through the platform service.
bool TemInternet();
// Downloads the address into the file; false on any failure.
bool BaixaArquivo(const QString& url, const QString& filePath);
// Starts the file with the parameters (split as a command line); false when it did not start.
bool ExecutaArquivo(const QString& filePath, const QString& parameters = {});

// Makes the edit upper-case: whatever is typed or set shows in capitals.
void setUpperCase(QLineEdit* edit);

// An upper-case search edit named objectName under its caption (its buddy), both added to layout.
QLineEdit* addSearchEdit(QBoxLayout* layout, const QString& caption, const QString& objectName);

// Fixes the window's size and centres it on its screen: what a screen does when first shown.
void fixSizeAndCentre(QWidget* window);

// A label showing a figure (a total, a balance) beside its caption. Assistive technology reads the
// caption as its name and the figure it shows as its value, so both are heard.
QLabel* valueLabel(const char* objectName, const QString& caption, const QString& text = {}, QWidget* parent = nullptr);

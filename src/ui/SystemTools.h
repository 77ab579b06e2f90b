#pragma once

#include <QString>

// The two outside programs every record form reaches by a key: the calculator (F3) and the
// remote-support tool (F12).

// The configured calculator, else the first of the usual desktop calculators found on the PATH;
// empty when there is none.
QString calculatorProgram();
// Starts the calculator; nothing happens when there is none or it does not start.
void startCalculator();

// The folder that holds the support tool: the fallback folder's "ATUALIZACAO", with a closing
// separator, and the tool's file in it.
QString supportToolFolder();
QString supportToolPath();

// Offers to download the support tool when it is missing, then starts it. A file is downloaded
// only from the configured address and is kept and started only when its SHA-256 is the
// configured one.
void runSupportTool();

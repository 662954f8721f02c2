// Feature modules: each registers the commands it answers to. A feature that is not in the
// program yet registers its commands with the shared "not available" handler, so that adding
// it later only replaces its module.
#pragma once

#include "app/command_registry.h"

namespace hyx::app {

class HYXDownloader;
class MainWindow;

// Open, close, save and the Isotherms menu; quitting; the standard comparison's open step.
void registerDocumentCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win);
// Axes, layout, chart/grid swap, selection and copy, Configure, models, help, log, console.
void registerViewCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win);
// Connect, download, erase, and the instrument commands still to come.
void registerInstrumentCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win);
// The Tools menu's calculator windows (opened through MainWindow::openCalculator).
void registerCalculatorCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win);
// Chart, export, wizard, isotherm tools, calculators and online services.
void registerComingCommands(CommandRegistry& r, HYXDownloader& dt);

void registerAllCommands(CommandRegistry& r, HYXDownloader& dt, MainWindow& win);

// Shows "Not Available" / "This feature is not available yet.".
void showNotAvailable(HYXDownloader& dt);

}  // namespace hyx::app

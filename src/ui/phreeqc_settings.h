// Where the desktop program finds PHREEQC, remembered between program starts (QSettings), shown
// in the main window and changed there: the program's path and the database folder, each empty
// for its default (see phreeqc/phreeqc_runner.h). Also the row prompt's choice to run PHREEQC
// after the conversion, off until it is first chosen.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

#include "phreeqc/phreeqc_runner.h"

class QLabel;
class QLineEdit;

namespace quenbrax {

PhreeqcSettings rememberedPhreeqcSettings();
void rememberPhreeqcSettings(const PhreeqcSettings& settings);
bool rememberedRunPhreeqc();
void rememberRunPhreeqc(bool run);

// The settings in two lines, Slovene and English, for the main window:
// "PHREEQC: phreeqc na poti PATH / on the PATH" and "Baze / Databases: ob programu / beside it"
// with the defaults.
QString phreeqcSettingsSummary(const PhreeqcSettings& settings);

// The dialog that changes them: a line for each, with a button that browses for it; an empty
// line stands for the default.
class PhreeqcSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  PhreeqcSettingsDialog(QWidget* parent, const PhreeqcSettings& settings);
  // The settings as the dialog's lines now give them (the time limit as it was given).
  PhreeqcSettings settings() const;

 private:
  PhreeqcSettings given_;
  QLineEdit* program_ = nullptr;
  QLineEdit* databaseFolder_ = nullptr;
};

// The settings as the main window shows them, with the button "PHREEQC..." that opens the
// dialog and stores what it gives.
class PhreeqcSettingsPanel : public QWidget {
  Q_OBJECT

 public:
  explicit PhreeqcSettingsPanel(QWidget* parent);
  // Shows the remembered settings anew.
  void refresh();

 private:
  void change();

  QLabel* summary_ = nullptr;
};

}  // namespace quenbrax
